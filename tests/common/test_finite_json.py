"""JSON read from outside the program with one rule for the numbers JSON
cannot hold, against json.loads with that rule applied to every float and
constant: the text is looked at first, and no number may slip past it."""
import json
import math

import pytest

import _qv_probe as probe

LONG_FLOAT = "1" + "0" * 399 + ".0"  # past a double without an exponent
ROWS = ", ".join(['{"n": "goblin guide", "w": 0.35, "c": 4}'] * 40)  # past the first blocks the scan reads


def with_the_rule(document, read_as_null):
    def number(text):
        value = float(text)
        if math.isfinite(value):
            return value
        if read_as_null:
            return None
        raise ValueError(f"not a finite number: {text}")
    return json.loads(document, parse_constant=number, parse_float=number)


def outcome(read, document):
    try:
        return "value", repr(read(document))  # repr: -0.0, 1.0 and 1 stay apart
    except Exception as e:  # noqa: BLE001 - the error is the outcome
        return type(e), str(e)


@pytest.mark.parametrize("document, refused, as_null", [
    ("1E400", "1E400", None),
    ("[-1e999]", "-1e999", [None]),
    ('{"w": 1.0e+309}', "1.0e+309", {"w": None}),
    ("[NaN]", "NaN", [None]),
    ('{"a": Infinity}', "Infinity", {"a": None}),
    pytest.param(f"[{LONG_FLOAT}, {ROWS}]", LONG_FLOAT, json.loads(f"[null, {ROWS}]"),
                 id="400 digits before the point"),
    ('{"note": "NaN", "w": NaN}', "NaN", {"note": "NaN", "w": None}),
    ('["\\"", NaN, "1e999"]', "NaN", ['"', None, "1e999"]),
    pytest.param(f'[{ROWS}, {{"w": 2E+308}}]', "2E+308", json.loads(f'[{ROWS}, {{"w": null}}]'), id="after rows"),
    ('[1, -Infinity]'.encode("utf-16"), "-Infinity", [1, None]),
    ('{"é": 1e999}'.encode("utf-16-le"), "1e999", {"é": None}),
    ('{"é": 1e999}'.encode("utf-8"), "1e999", {"é": None}),
    ('{"—": [1.5, 1e999]}', "1e999", {"—": [1.5, None]}),  # text of two bytes a character
])
def test_numbers_past_a_double_are_refused_or_read_as_null(document, refused, as_null):
    with pytest.raises(ValueError) as caught:
        probe.parse_json_answer(document)
    assert type(caught.value) is ValueError
    assert str(caught.value) == f"not a finite number: {refused}"
    assert probe.parse_json_reading_null(document) == as_null


@pytest.mark.parametrize("read_as_null", [False, True], ids=["refused", "read_as_null"])
@pytest.mark.parametrize("document", [
    # at the edges of a double (the last one just past it)
    "[1.5, -0.0, 4, 1e-400, 0e999, 1e308, 1.7976931348623157e308, 1.7976931348623159e308]",
    pytest.param("[" + "9" * 308 + ".9, 0." + "9" * 400 + ", " + "3" * 400 + ", " + "3" * 400 + "e-100]",
                 id="long digit runs"),
    '{"n": "1e999", "m": "NaN", "k": "\\"Infinity", "q": "\\\\"}',
    pytest.param(f"[{ROWS}]", id="rows"),
    # past a double, between or after strings that look like numbers
    pytest.param(f'[{ROWS}, "1e999", NaN]', id="rows, a string, NaN"),
    '["\\\\", "\\"", 1.0e+309, "NaN"]',
    "[0.5e309, 99e307]",
    # not JSON, or JSON json.loads does not read
    "[1e999", "[1.5", "[NaN", "[1, 2] 1e999", "[1e999 2]", "[1.e400]", "-NaN", "", "\ufeff[1e999]",
    '{"a": 1e999, "b": }', '["\\q", 1e999]', '[1e999, "\\q"]', '["\n", 1e999]',
    # bytes and their encodings, text of every width
    b"[1e999]", b"[1.5]", b"\xff[1e999]", b"\xef\xbb\xbf[1e999, 2.5]", bytearray(b"[1e999]"),
    "[1.5, NaN]".encode("utf-16"), "[1e999]".encode("utf-16-be"), "[2.5, 1E400]".encode("utf-32"),
    '{"Ürza": 1e999}', '{"—": 1e999}', '{"😀": [-1e400, 0.5]}', '{"—": 2.5}',
    5,
])
def test_reads_as_json_loads_with_the_rule_on_every_number(document, read_as_null):
    read = probe.parse_json_reading_null if read_as_null else probe.parse_json_answer
    assert outcome(read, document) == outcome(lambda d: with_the_rule(d, read_as_null), document)
