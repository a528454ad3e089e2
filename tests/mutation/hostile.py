"""Hostile inputs: values and containers whose dunder methods change the
containers the caller handed in, while a module is still reading them.

A `Mischief` is one such change, made when a hostile value is called into:
it empties a list or a dict, drops the entry on the way to the value, or
grows a container so that its storage moves. `sabotage` swaps a few values
of an input tree for hostile ones, each armed with a mischief aimed at the
containers above it. Everything is drawn from one seeded generator, so a
case is the same every time it runs.
"""
import operator
import random

# A hostile value acts at most this often, so that a module looping over a
# container it keeps refilling still ends.
MAX_FIRES = 20


class Mischief:
    """One change to a container, made on a chosen call into a value.

    The value sits at `keys` below `root`; the change is made to one of the
    containers on that way down, and may drop the
    entry that leads to the value. Only the roots are held, never the
    containers below them: what a change drops is freed for real, as it
    would be in the caller's program."""

    def __init__(self, rng, root, keys):
        self.rng = random.Random(rng.random())
        self.root = root
        self.keys = tuple(keys)
        self.first = rng.choice([1, 1, 1, 2, 3, 5])
        self.every = rng.random() < 0.3
        self.calls = 0
        self.fires = 0

    def __call__(self):
        self.calls += 1
        if self.fires >= MAX_FIRES or self.calls < self.first:
            return
        if self.calls > self.first and not self.every:
            return
        self.fires += 1
        try:
            container, key = self._target()
            change = self.rng.choice(CHANGES[list if isinstance(container, list) else dict])
            change(self.rng, container, key)
        except Exception:  # noqa: BLE001 - a change that cannot be made is no change
            pass

    def _target(self):
        # Mostly the nearest containers; not the root itself, as the call
        # already holds what it was given.
        depth = len(self.keys) - 1
        while depth > 1 and self.rng.random() < 0.5:
            depth -= 1
        container = self.root
        for key in self.keys[:depth]:
            container = (list.__getitem__ if isinstance(container, list) else dict.__getitem__)(container, key)
        return container, self.keys[depth]


def _list_clear(rng, seq, key):
    list.clear(seq)


def _list_drop_own(rng, seq, key):
    if key is not None and key < list.__len__(seq):
        list.__delitem__(seq, key)


def _list_drop_last(rng, seq, key):
    list.pop(seq)


def _list_grow(rng, seq, key):
    # New storage: a pointer into the old one is left dangling.
    list.extend(seq, [None] * (64 + list.__len__(seq)))


def _list_replace_all(rng, seq, key):
    list.__setitem__(seq, slice(None), [object() for _ in range(list.__len__(seq))])


def _dict_clear(rng, table, key):
    dict.clear(table)


def _dict_drop_own(rng, table, key):
    if key is not None:
        dict.pop(table, key, None)


def _dict_drop_any(rng, table, key):
    keys = list(dict.keys(table))
    if keys:
        dict.pop(table, rng.choice(keys), None)


def _dict_grow(rng, table, key):
    # A resize moves every entry.
    for i in range(64):
        dict.__setitem__(table, ("grown", i), i)


def _dict_replace_own(rng, table, key):
    if key is not None and dict.__contains__(table, key):
        dict.__setitem__(table, key, object())


CHANGES = {
    list: [_list_clear, _list_drop_own, _list_drop_last, _list_grow, _list_replace_all],
    dict: [_dict_clear, _dict_drop_own, _dict_drop_any, _dict_grow, _dict_replace_own],
}


# ---------------------------------------------------------------- hostile values

def _meddling(base, names):
    """Methods that let the value's mischief loose, then do what `base`'s
    methods of those names do."""
    def make(name):
        plain = getattr(base, name)

        def method(self, *args):
            self._mischief()
            return plain(self, *args)

        method.__name__ = name
        return method

    return {name: make(name) for name in names}


def _truth(base):
    def __bool__(self):
        self._mischief()
        return base.__len__(self) > 0
    return __bool__


class Number:
    """A number, or None, that misbehaves when converted or compared: each
    conversion or comparison is made on the number it stands for."""

    def __init__(self, value, mischief):
        self._value = value
        self._mischief = mischief

    def _act(self):
        self._mischief()
        return self._value

    def __index__(self):
        value = self._act()
        if not isinstance(value, int):
            raise TypeError("not an integer")
        return value

    __repr__ = __str__ = lambda self: str(self._act())


def _number_method(name, operation):
    setattr(Number, name, lambda self, *args: operation(self._act(), *args))


for _name, _operation in [("__float__", float), ("__int__", int), ("__bool__", bool), ("__hash__", hash),
                          ("__format__", format), ("__eq__", operator.eq), ("__ne__", operator.ne),
                          ("__lt__", operator.lt), ("__le__", operator.le), ("__gt__", operator.gt),
                          ("__ge__", operator.ge)]:
    _number_method(_name, _operation)


def _text_new(cls, value, mischief):
    self = str.__new__(cls, value)
    self._mischief = mischief
    return self


def _container_init(base):
    def __init__(self, entries, mischief):
        base.__init__(self, entries)
        self._mischief = mischief
    return __init__


# A text, or a dict key, that misbehaves when compared, hashed or read.
Text = type("Text", (str,), {
    "__new__": _text_new,
    **_meddling(str, ["__eq__", "__ne__", "__hash__", "__lt__", "__len__", "__str__",
                      "lower", "upper", "strip", "title"])})

# A list that misbehaves when its length, items or truth are asked for.
Rows = type("Rows", (list,), {
    "__init__": _container_init(list), "__bool__": _truth(list),
    **_meddling(list, ["__len__", "__iter__", "__getitem__"])})

# A dict that misbehaves when its length, entries or truth are asked for.
Table = type("Table", (dict,), {
    "__init__": _container_init(dict), "__bool__": _truth(dict),
    **_meddling(dict, ["__len__", "__iter__", "__getitem__", "__contains__", "get", "items", "keys", "values"])})


class Meddler:
    """A replaced sibling function: changes a container, then answers as the
    one it stands for would."""

    def __init__(self, function, mischief):
        self._function = function
        self._mischief = mischief

    def __call__(self, *args, **kwargs):
        self._mischief()
        return self._function(*args, **kwargs)


# ---------------------------------------------------------------- sabotage

def _slots(root):
    """Every (keys, container, key) below root, parents before children:
    keys lead from root to container."""
    out, seen = [], set()

    def walk(container, keys):
        if id(container) in seen:
            return
        seen.add(id(container))
        entries = enumerate(list(container)) if isinstance(container, list) else list(dict.items(container))
        for key, value in entries:
            out.append((keys, container, key))
            if isinstance(value, (list, dict)):
                walk(value, keys + (key,))

    walk(root, ())
    return out


def _input_of(slot):
    keys, _, key = slot
    return keys[0] if keys else key


def _hostile(value, mischief):
    if isinstance(value, bool) or value is None or isinstance(value, (int, float)):
        return Number(value, mischief)
    if isinstance(value, str):
        return Text(value, mischief)
    if isinstance(value, list):
        return Rows(value, mischief)
    if isinstance(value, dict):
        return Table(value, mischief)
    return value


def sabotage(rng, root, count=None):
    """Replaces `count` (1 to 4 when not given) values below root with hostile
    ones, in place; a dict key may become a hostile Text instead. Returns
    what was done, one line each."""
    done = []
    for _ in range(count or rng.randint(1, 4)):
        slots = _slots(root)
        if not slots:
            break
        # Each input as likely as any other, however large.
        inputs = sorted({_input_of(slot) for slot in slots}, key=str)
        chosen = rng.choice(inputs)
        keys, container, key = rng.choice([slot for slot in slots if _input_of(slot) == chosen])
        where = "/".join(str(k) for k in keys + (key,))
        mischief = Mischief(rng, root, keys + (key,))
        if isinstance(container, dict) and type(key) is str and rng.random() < 0.25:
            _rekey(container, key, Text(key, mischief))
            done.append(f"key {where}")
            continue
        value = list.__getitem__(container, key) if isinstance(container, list) else dict.get(container, key)
        if type(value) in (Number, Text, Rows, Table):
            continue
        hostile = _hostile(value, mischief)
        if hostile is value:
            continue
        (list.__setitem__ if isinstance(container, list) else dict.__setitem__)(container, key, hostile)
        done.append(f"{type(hostile).__name__} at {where}")
    return done


def _rekey(table, key, hostile_key):
    """table with `key` replaced by an equal hostile key, in the same place."""
    entries = list(dict.items(table))
    dict.clear(table)
    for k, v in entries:
        dict.__setitem__(table, hostile_key if k is key or k == key else k, v)


def meddler(rng, root, function):
    """`function` made to change a container below root (one with entries)
    on its calls."""
    slots = _slots(root)
    if not slots:
        return function
    keys, _, key = rng.choice(slots)
    return Meddler(function, Mischief(rng, root, keys + (key,)))
