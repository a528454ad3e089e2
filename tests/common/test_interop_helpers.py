"""The shared interop helpers read Python values as Python code would, and
keep every object they hand out alive while user code changes its container."""
import errno
import inspect
import os
import sys
import types

import pytest

import _qv_probe as probe


@pytest.fixture
def constant(monkeypatch):
    def set_to(value):
        monkeypatch.setattr(probe, "PROBE_CONSTANT", value)
    return set_to


def test_module_constants_are_read_at_each_use(constant):
    class Half:
        def __float__(self):
            return 0.5

        def __index__(self):
            return 7

    constant(3)
    assert (probe.constant(), probe.constant_int(), probe.constant_float()) == (3, 3, 3.0)
    constant("12")
    assert (probe.constant_int(), probe.constant_float()) == (12, 12.0)
    constant(Half())
    assert (probe.constant_int(), probe.constant_float()) == (7, 0.5)
    constant("éclair")
    assert probe.constant_text() == "éclair"
    constant(2**70)
    with pytest.raises(OverflowError):
        probe.constant_int()
    constant(None)
    with pytest.raises(TypeError):
        probe.constant_int()
    with pytest.raises(TypeError, match="PROBE_CONSTANT must be a str, not NoneType"):
        probe.constant_text()
    monkeypatch = pytest.MonkeyPatch()
    monkeypatch.delattr(probe, "PROBE_CONSTANT")
    try:
        with pytest.raises(AttributeError):
            probe.constant()
    finally:
        monkeypatch.undo()


class Number:
    def __float__(self):
        return 2.5


@pytest.mark.parametrize("value", [1.5, 3, True, "1e3", " -0.0 ", Number(), 2**80])
def test_float_value_is_float(value):
    assert repr(probe.float_value(value)) == repr(float(value))


@pytest.mark.parametrize("first,second", [(0, "b"), ("", "b"), ([], "b"), (None, "b"), ("a", "b"),
                                          (float("nan"), "b"), ({"k": 1}, "b"), (0.0, "b")])
def test_either_is_python_or(first, second):
    assert probe.either(first, second) is (first or second)


class LoudDict(dict):
    def get(self, key, default=None):
        return "from get"


def test_dict_reads_match_python():
    d = {"name": "Opt", 1: None}
    assert probe.get_or_none(d, "name") == "Opt"
    assert probe.get_or_none(d, "missing") is None
    assert probe.get_or_none(d, 1) is None
    assert probe.get_or_none(LoudDict(d), "name") == "from get"
    assert probe.get_or_none(types.MappingProxyType(d), "name") == "Opt"
    assert probe.dict_lookup(d, "missing") == "<missing>"
    assert (probe.get_or(d, "name", ""), probe.get_or(d, "missing", ""), probe.get_or(d, 1, "")) == ("Opt", "", None)
    assert probe.get_or(LoudDict(d), "missing", "") == "from get"
    assert probe.need(d, "name") == "Opt"
    with pytest.raises(KeyError) as raised:
        probe.need(d, ("a", 1))
    assert raised.value.args == (("a", 1),)
    with pytest.raises(TypeError):
        probe.get_or_none(d, [])  # unhashable, as d.get([]) raises
    assert probe.need(LoudDict(d), "name") == "Opt"
    assert probe.need(types.MappingProxyType(d), "name") == "Opt"
    with pytest.raises(KeyError):
        probe.need(types.MappingProxyType(d), "missing")
    assert probe.is_interned("cmc") and probe.is_interned("héllo")


class Changer:
    """A key or value whose dunder methods change a container it is given."""

    def __init__(self, change, value=1):
        self.change, self.value = change, value

    def __hash__(self):
        return hash(self.value)

    def __eq__(self, other):
        self.change()
        return isinstance(other, Changer) and other.value == self.value


@pytest.mark.parametrize("read", [probe.get_or_none, lambda d, k: d.get(k)])
def test_lookup_survives_a_key_that_empties_the_dict(read):
    d = {}
    d[Changer(lambda: d.clear(), 1)] = ["held value"]
    d["other"] = 2
    # The interpreter restarts a lookup whose dict changed under it: the key is gone then.
    assert read(d, Changer(lambda: None, 1)) is None
    assert d == {}


def test_item_snapshots_hold_what_they_hand_out():
    d = {"a": [1], "b": [2], "c": [3]}
    seen = probe.visit_items(d, lambda k, v: d.clear())
    assert seen == [("a", [1]), ("b", [2]), ("c", [3])]
    assert sys.getrefcount(seen[1][1]) >= 2

    seq = [[1], [2], [3]]
    assert probe.visit_list(seq, lambda item: seq.clear()) == [[1], [2], [3]]
    assert probe.visit_items(LoudDict(x=1), lambda k, v: None) == [("x", 1)]


@pytest.mark.parametrize("value,expected", [(None, []), ([], []), ("", []), ((1, 2), [1, 2]), ("ab", ["a", "b"])])
def test_items_or_none(value, expected):
    assert probe.items_or_none(value) == expected


def python_unpack(value, count):
    """What `a, b, ... = value` with `count` targets gives, or the error it raises."""
    namespace = {}
    targets = ", ".join(f"t{i}" for i in range(count))
    try:
        exec(f"{targets}, = value", {"value": value}, namespace)
    except Exception as e:  # noqa: BLE001 - the error itself is the answer
        return type(e), str(e)
    return [namespace[f"t{i}"] for i in range(count)]


def native_unpack(value, count):
    try:
        return probe.unpack(value, count)
    except Exception as e:  # noqa: BLE001
        return type(e), str(e)


class Squares:
    """An old-style sequence: iterable through __getitem__ alone."""

    def __getitem__(self, i):
        if i >= 3:
            raise IndexError(i)
        return i * i


def endless():
    n = 0
    while True:
        n += 1
        yield n


# Makers, so that each side unpacks a fresh value.
UNPACKED = {
    "tuple": lambda: (1, 2), "short list": lambda: [1], "long tuple": lambda: (1, 2, 3), "text": lambda: "ab",
    "long text": lambda: "abc", "dict": lambda: {"a": 1, "b": 2}, "iterator": lambda: iter([1, 2]),
    "sequence": Squares, "generator": lambda: (x for x in "xyz"), "endless": endless, "int": lambda: 7,
    "None": lambda: None, "float": lambda: 2.5,
}


@pytest.mark.parametrize("make", UNPACKED.values(), ids=UNPACKED.keys())
@pytest.mark.parametrize("count", [2, 3])
def test_unpack_is_python_unpacking(make, count):
    assert native_unpack(make(), count) == python_unpack(make(), count)


class MyList(list):
    pass


class MyDict(dict):
    pass


@pytest.mark.parametrize("kind,value,subclasses,ok", [
    ("list", [], False, True), ("list", MyList(), False, False), ("list", MyList(), True, True),
    ("list", (), True, False), ("dict", {}, False, True), ("dict", MyDict(), False, False),
    ("dict", MyDict(), True, True), ("dict_or_none", None, False, True), ("dict_or_none", 0, True, False),
    ("str", "x", False, True), ("str", b"x", True, False), ("int", 3, False, True), ("int", True, False, False),
    ("int", True, True, True), ("int", 3.0, True, False),
])
def test_argument_types(kind, value, subclasses, ok):
    if ok:
        probe.require(value, kind, "x", "something", subclasses)
        return
    with pytest.raises(TypeError) as raised:
        probe.require(value, kind, "x", "something", subclasses)
    assert str(raised.value) == f"x must be something, not {type(value).__name__}"


def test_argument_message_forms_of_the_modules():
    with pytest.raises(TypeError) as raised:
        probe.wrong_type_unnamed([], "a game record", "a dictionary")
    assert str(raised.value) == "a game record must be a dictionary"
    with pytest.raises(TypeError) as raised:
        probe.require((), "list", "picks", "a list", False)
    assert str(raised.value) == "picks must be a list, not tuple"
    subject = probe.argument_subject("suggest_sideboard", "ratings")
    with pytest.raises(TypeError) as raised:
        probe.require(3, "dict_or_none", subject, "dict or None", True)
    assert str(raised.value) == "suggest_sideboard() argument 'ratings' must be dict or None, not int"


def test_texts():
    assert probe.to_text("é".encode(), "strict") == "é"
    with pytest.raises(UnicodeDecodeError):
        probe.to_text(b"\xff", "strict")
    assert probe.to_text(b"a\xffb", "replace") == "a\ufffdb"
    assert probe.to_text("\ud800".encode("utf-8", "surrogatepass"), "surrogatepass") == "\ud800"
    assert probe.text_list(["a", "é", ""]) == ["a", "é", ""]
    assert probe.ascii_view("Island") == b"Island"
    assert probe.ascii_view("Île") is None and probe.ascii_view(3) is None
    assert probe.text_of("Île") == "Île".encode() and probe.text_of(2.5) == b"2.5"
    with pytest.raises(UnicodeEncodeError):
        probe.text_of("\ud800")


def test_sibling_import():
    import service.watchers as watchers

    assert probe.package_of(watchers) == "service"
    assert probe.import_sibling(watchers, "paths") is sys.modules["service.paths"]
    assert probe.package_of(probe) == ""
    assert probe.import_sibling(probe, "json") is sys.modules["json"]


def test_a_sibling_is_whatever_sys_modules_holds_at_each_lookup(monkeypatch):
    importer = types.ModuleType("quorvane_test_pkg.importer")
    first, second = types.ModuleType("quorvane_test_pkg.card"), types.ModuleType("quorvane_test_pkg.card")
    monkeypatch.setitem(sys.modules, "quorvane_test_pkg.card", first)
    assert probe.import_sibling(importer, "card") is first
    assert probe.import_sibling(importer, "card") is first
    monkeypatch.setitem(sys.modules, "quorvane_test_pkg.card", second)
    assert probe.import_sibling(importer, "card") is second
    # Gone from sys.modules: the import itself runs, and fails as it would.
    monkeypatch.delitem(sys.modules, "quorvane_test_pkg.card")
    with pytest.raises(ModuleNotFoundError, match="quorvane_test_pkg"):
        probe.import_sibling(importer, "card")
    monkeypatch.setitem(sys.modules, "quorvane_test_pkg.card", None)
    with pytest.raises(ModuleNotFoundError, match="None in sys.modules"):
        probe.import_sibling(importer, "card")
    # A module given a new name finds the siblings of its new package.
    other = types.ModuleType("quorvane_other_pkg.card")
    monkeypatch.setitem(sys.modules, "quorvane_other_pkg.card", other)
    importer.__name__ = "quorvane_other_pkg.importer"
    assert probe.import_sibling(importer, "card") is other
    importer.__name__ = "card"  # in no package: the top-level module of that name
    monkeypatch.setitem(sys.modules, "card", first)
    assert probe.import_sibling(importer, "card") is first


@pytest.mark.parametrize("call, error, message", [
    (lambda: probe.direct_int(), TypeError, r"direct_int\(\) missing 1 required positional argument: 'value'"),
    (lambda: probe.direct_int(1, 2), TypeError, r"direct_int\(\) takes 1 positional argument but 2 were given"),
    (lambda: probe.direct_int(1, value=2), TypeError, "got multiple values for argument 'value'"),
    (lambda: probe.direct_int(number=2), TypeError, "got an unexpected keyword argument 'number'"),
    (lambda: probe.direct_int(value=1, number=2), TypeError, "got an unexpected keyword argument 'number'"),
    (lambda: probe.direct_int("x"), ValueError, "invalid literal for int"),  # the body's Python error
    (lambda: probe.direct_int("out of range"), IndexError, "out of range"),  # a C++ one, translated
])
def test_a_direct_function_refuses_and_fails_as_python_does(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_a_direct_function_takes_its_argument_by_position_or_name():
    assert probe.direct_int(7.9) == 7 and probe.direct_int(value="12") == 12
    assert inspect.getfullargspec(probe.direct_int).args == ["value"]
    assert probe.direct_int.__module__ == "_qv_probe" and probe.direct_int.__name__ == "direct_int"


def test_plain_class_is_an_ordinary_class():
    cls = probe.ProbeRecord
    assert cls.__module__ == "_qv_probe" and cls.__qualname__ == "ProbeRecord"
    assert cls.__bases__ == (object,)
    record = cls("x")
    assert vars(record) == {"label": "x"} and record.shout() == "X"

    class Sub(cls):
        def shout(self):
            return "sub " + super().shout()

    assert Sub("y").shout() == "sub Y"


class _PathLike:
    def __init__(self, path):
        self.path = path

    def __fspath__(self):
        return self.path


@pytest.mark.parametrize("path", [
    "plain.json", "dé/jà.json", "lone\udcff.json", b"raw\xff.json", _PathLike("via/fspath"), _PathLike(b"via/bytes"),
])
@pytest.mark.parametrize("keep_nul", [False, True])
def test_path_bytes_are_os_fsencode(path, keep_nul):
    assert probe.path_bytes(path, keep_nul) == os.fsencode(path)


@pytest.mark.parametrize("path", ["a\0b", b"a\0b", _PathLike("a\0b")])
def test_a_path_holding_a_nul_is_refused_or_kept_as_asked(path):
    with pytest.raises(ValueError, match="embedded null byte"):
        probe.path_bytes(path, False)
    assert probe.path_bytes(path, True) == os.fsencode(path)


@pytest.mark.parametrize("path", [3, None, bytearray(b"x"), _PathLike(3)])
def test_a_value_that_is_no_path_fails_as_os_fsencode_does(path):
    with pytest.raises(TypeError) as ours:
        probe.path_bytes(path, True)
    with pytest.raises(TypeError) as theirs:
        os.fsencode(path)
    assert str(ours.value) == str(theirs.value)


@pytest.mark.parametrize("number, kind", [
    (errno.ENOENT, FileNotFoundError), (errno.EACCES, PermissionError), (errno.EISDIR, IsADirectoryError),
])
def test_a_file_error_raises_the_interpreters_oserror(number, kind):
    with pytest.raises(kind) as raised:
        probe.raise_file_error(number, "/some/file")
    assert (raised.value.errno, raised.value.filename) == (number, "/some/file")


@pytest.mark.parametrize("text", ["", "plain", "déjà vu", "lone \ud800 high", "lone \udfff low", "\U0001f600"])
def test_utf8_forms_of_a_text(text):
    try:
        strict = text.encode("utf-8")
    except UnicodeEncodeError:
        strict = None
    assert probe.utf8_or_nothing(text) == strict
    assert probe.utf8_surrogatepass(text) == text.encode("utf-8", "surrogatepass")


def test_utf8_or_nothing_refuses_what_is_no_text():
    with pytest.raises(TypeError):
        probe.utf8_or_nothing(b"bytes")
