"""Runs hostile calls in a process of its own, so that a crash costs only
this process. Says "start <case>" before each case, "what <case> <call and
inputs>" once it is made, and "done <case>" after it, on standard output,
flushed, so that whoever reads it knows which case was running when the
process died.

    mutation_child.py generated SEED BATCH SIZE FIRST END [SKIPPED,...]
    mutation_child.py named NAME
"""
import random
import sys

import call_shapes
import crash_cases
import hostile

SHAPE_NAMES = sorted(call_shapes.SHAPES)


def case_label(seed, batch, index):
    return f"{seed}/{batch}/{index}"


def generated_case(seed, batch, index, batch_size):
    """The case's function and what was done to its inputs, and the call."""
    rng = random.Random(case_label(seed, batch, index))
    name = SHAPE_NAMES[(batch * batch_size + index) % len(SHAPE_NAMES)]
    shape = call_shapes.SHAPES[name](rng)
    done = hostile.sabotage(rng, shape.world)
    siblings = []
    for module, attribute, stand_in in shape.siblings:
        if callable(stand_in) and rng.random() < 0.5:
            stand_in = hostile.meddler(rng, shape.world, stand_in)
            done.append(f"{attribute} meddles")
        siblings.append((module, attribute, stand_in))
    return name, "; ".join(done), shape, siblings


def run(call, siblings):
    saved = [(module, attribute, getattr(module, attribute)) for module, attribute, _ in siblings]
    try:
        for module, attribute, stand_in in siblings:
            setattr(module, attribute, stand_in)
        call()
    except Exception:  # noqa: BLE001 - an exception is an answer; only a crash is a fault
        pass
    finally:
        for module, attribute, value in saved:
            setattr(module, attribute, value)


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def main(argv):
    if argv[0] == "named":
        say("start named")
        say(f"what named {argv[1]}")
        run(crash_cases.CASES[argv[1]], [])
        say("done named")
        return
    seed, batch, size, first, end = (int(a) for a in argv[1:6])
    skipped = {int(i) for i in argv[6].split(",") if i} if len(argv) > 6 else set()
    for index in range(first, end):
        if index in skipped:
            continue
        label = case_label(seed, batch, index)
        say(f"start {label}")
        name, done, shape, siblings = generated_case(seed, batch, index, size)
        say(f"what {label} {name}: {done}")
        run(lambda: shape.call(shape.world), siblings)
        say(f"done {label}")


if __name__ == "__main__":
    main(sys.argv[1:])
