"""What the advisor takes from the card index and the rules-text store."""
import pytest

from conftest import meta_for


def test_binds_the_card_index_and_rules_text_store_at_import(sw):
    from collections import Counter

    from service import quillbook, rulesleaf
    assert sw.lookup_local is quillbook.lookup_local
    assert sw.lookup_by_name is quillbook.lookup_by_name
    assert sw.prefetch_async is rulesleaf.prefetch_async
    assert sw.get_cached_meta is rulesleaf.get_cached_meta
    assert sw.Counter is Counter


def test_constants(sw):
    assert (sw.MIN_OPP_CARDS, sw.MIN_SCORE_DELTA, sw.MIN_CLOSE_DELTA, sw.MAX_SWAPS, sw.MAX_CLOSE_CALLS) == \
        (4, 0.06, 0.02, 5, 2)
    assert (sw.BOMB_GIH_WR, sw.AGGRO_AVG_CMC, sw.CONTROL_AVG_CMC, sw.AGGRO_CREATURE_RATIO,
            sw.CONTROL_CREATURE_RATIO, sw._WUBRG) == (0.58, 2.7, 3.5, 0.55, 0.4, "WUBRG")
    assert type(sw.MIN_OPP_CARDS) is int and type(sw.MAX_SWAPS) is int


def test_a_missing_card_index_name_fails_the_import(tmp_path):
    import subprocess
    import sys
    pkg = tmp_path / "service"
    pkg.mkdir()
    import service
    import shutil
    src = service.__path__[0]
    for entry in ("__init__.py", "rulesleaf.py", "data"):
        (shutil.copytree if entry == "data" else shutil.copy)(f"{src}/{entry}", pkg / entry)
    (pkg / "quillbook.py").write_text("def lookup_local(cat_id):\n    return None\n")
    so = next(p for p in __import__("os").listdir(src) if p.startswith("swapwise."))
    shutil.copy(f"{src}/{so}", pkg / so)
    env = {**__import__("os").environ, "PYTHONPATH": str(tmp_path)}
    out = subprocess.run([sys.executable, "-c", "import service.swapwise"], cwd=tmp_path,
                         env=env, capture_output=True, text=True)
    assert out.returncode != 0
    assert "lookup_by_name" in out.stderr


_STUB_SIBLINGS = {
    "quillbook.py": "def lookup_by_name(name):\n    return None\n\ndef lookup_local(cat_id):\n    return None\n",
    "rulesleaf.py": "def get_cached_meta(names):\n    return {}\n\ndef prefetch_async(names):\n    pass\n",
}


@pytest.mark.parametrize("missing, expected", [
    (None, "bound quorvane_host.swapwise True True True True False"),
    ("quillbook.py", "ImportError ModuleNotFoundError No module named 'quorvane_host.quillbook'"),
    ("rulesleaf.py", "ImportError ModuleNotFoundError No module named 'quorvane_host.rulesleaf'"),
])
def test_siblings_come_from_the_package_the_module_was_loaded_from(tmp_path, missing, expected):
    import os
    import shutil
    import subprocess
    import sys

    import service
    pkg = tmp_path / "quorvane_host"
    pkg.mkdir()
    (pkg / "__init__.py").write_text("")
    for name, text in _STUB_SIBLINGS.items():
        if name != missing:
            (pkg / name).write_text(text)
    src = service.__path__[0]
    so = next(p for p in os.listdir(src) if p.startswith("swapwise."))
    shutil.copy(os.path.join(src, so), pkg / so)
    script = (
        "import sys\n"
        "try:\n"
        "    from quorvane_host import swapwise as sw\n"
        "except ImportError as e:\n"
        "    print(type(e).__name__, type(e.__cause__).__name__, e.__cause__)\n"
        "else:\n"
        "    from quorvane_host import quillbook, rulesleaf\n"
        "    print('bound', sw.__name__, sw.lookup_local is quillbook.lookup_local,\n"
        "          sw.lookup_by_name is quillbook.lookup_by_name, sw.get_cached_meta is rulesleaf.get_cached_meta,\n"
        "          sw.prefetch_async is rulesleaf.prefetch_async, 'service' in sys.modules)\n"
    )
    out = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": str(tmp_path)})
    assert (out.stdout.strip(), out.returncode) == (expected, 0), out.stderr


@pytest.mark.parametrize("row, expected", [
    # Known id: the record wins over the row.
    ({"cat_id": "CID", "name": "whatever", "colors": "g"},
     {"name": "Ashstorm", "cmc": 5, "is_creature": False, "is_land": False, "colors": "R"}),
    # Id 0, missing or unknown: the name is looked up (blanks and case ignored by the index).
    ({"cat_id": 0, "name": " ashstorm "},
     {"name": "Ashstorm", "cmc": 5, "is_creature": False, "is_land": False, "colors": "R"}),
    ({"name": "Ashstorm"}, {"name": "Ashstorm", "cmc": 5, "is_creature": False, "is_land": False, "colors": "R"}),
    ({"cat_id": 123456, "name": "Ashstorm"},
     {"name": "Ashstorm", "cmc": 5, "is_creature": False, "is_land": False, "colors": "R"}),
    # Unknown to both lookups: the row's own name and colors, upper-cased.
    ({"cat_id": 123456, "name": "Homebrew", "colors": "wu"},
     {"name": "Homebrew", "cmc": 0, "is_creature": False, "is_land": False, "colors": "WU"}),
    ({"name": None, "colors": None}, {"name": "", "cmc": 0, "is_creature": False, "is_land": False, "colors": ""}),
    ({}, {"name": "", "cmc": 0, "is_creature": False, "is_land": False, "colors": ""}),
])
def test_resolve_falls_back_from_id_to_name_to_the_row(sw, row, expected):
    if row.get("cat_id") == "CID":
        from conftest import card_id
        row = dict(row, cat_id=str(card_id("Ashstorm")))  # ids given as text are converted
    got = sw._resolve(row)
    assert got == expected
    assert list(got) == ["name", "cmc", "is_creature", "is_land", "colors"]


def test_resolve_takes_record_values_through_module_attributes(sw, monkeypatch):
    seen = []
    record = {"name": "", "cmc": 3.9, "is_creature": 1, "is_land": 0, "colors": ""}
    monkeypatch.setattr(sw, "lookup_local", lambda cid: seen.append(cid) or record)
    monkeypatch.setattr(sw, "lookup_by_name", lambda name: pytest.fail("id lookup answered"))
    got = sw._resolve({"cat_id": 7.0, "name": "Row Name", "colors": "bg"})
    assert seen == [7] and type(seen[0]) is int
    assert got == {"name": "Row Name", "cmc": 3, "is_creature": True, "is_land": False, "colors": "BG"}


def test_resolve_does_not_look_up_id_zero(sw, monkeypatch):
    monkeypatch.setattr(sw, "lookup_local", lambda cid: pytest.fail("looked up id 0"))
    monkeypatch.setattr(sw, "lookup_by_name", lambda name: None)
    assert sw._resolve({"cat_id": 0, "name": "X"})["name"] == "X"


def test_roles_come_from_the_lower_cased_name(sw):
    meta = meta_for("Searing Bolt", "Skyhollow Courier")
    assert sw._roles_for("SEARING BOLT", meta) == {"removal_creature"}
    assert sw._roles_for("Skyhollow Courier", meta) == {"evasive"}
    assert sw._roles_for("Lantern Acolyte", meta) == set()  # no rules text held yet
    assert sw._roles_for(None, {"": {"text": "counter target spell."}}) == {"counter"}
    assert sw._roles_for("Empty", {"empty": {}}) == set()
    assert sw._roles_for("Odd", {"odd": {"text": None, "type_line": None, "keywords": None}}) == set()


def test_card_index_is_taken_from_the_module_at_its_first_use_in_a_call(sw, monkeypatch):
    asked = []

    def first(name):
        asked.append(("first", name))
        monkeypatch.setattr(sw, "lookup_by_name", lambda name: asked.append(("second", name)))

    def first_local(cat_id):
        asked.append(("local", cat_id))

    class RebindingId:
        # The lookup is taken before int() of the id runs.
        def __int__(self):
            monkeypatch.setattr(sw, "lookup_local", lambda cat_id: pytest.fail("the lookup was read after int()"))
            return 7

    monkeypatch.setattr(sw, "lookup_by_name", first)
    monkeypatch.setattr(sw, "lookup_local", first_local)
    sw._census_opponent([{"name": "a"}, {"cat_id": RebindingId(), "name": "b"}], {}, {})
    assert asked == [("first", "a"), ("local", 7), ("first", "b")]
    sw._resolve({"name": "c"})  # the next call takes the lookups again
    assert asked[-1] == ("second", "c")


class AskedRow(dict):
    """A row that remembers which keys were asked of it."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.asked = []

    def get(self, key, default=None):
        self.asked.append(key)
        return super().get(key, default)


@pytest.mark.parametrize("record, asked, name, colors", [
    ({"name": "Record", "colors": "r"}, ["cat_id"], "Record", "R"),
    ({"name": "Record", "colors": ""}, ["cat_id", "colors"], "Record", "G"),
    ({"name": None, "cmc": 2}, ["cat_id", "name", "colors"], "Row", "G"),
])
def test_row_stands_in_only_for_what_the_record_lacks(sw, monkeypatch, record, asked, name, colors):
    monkeypatch.setattr(sw, "lookup_local", lambda cat_id: record)
    row = AskedRow(cat_id=7, name="Row", colors="g")
    got = sw._resolve(row)
    assert (got["name"], got["colors"]) == (name, colors)
    assert row.asked == asked
