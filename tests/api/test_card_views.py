"""Card views and thumbnails: cards known by catalogue id or by name, shown
with their art as data URIs read once from the files the card index names."""
import base64
import collections
import inspect

import pytest

from service import api as api_module
from service import quillbook
from service.api import Api


@pytest.fixture
def catalogue(monkeypatch):
    """An empty card index of our own; returns (records, lookups), where
    lookups logs every call made into the index."""
    records, lookups = {}, []
    monkeypatch.setattr(quillbook, "_quillbook", records)
    monkeypatch.setattr(quillbook, "_name_index", {})

    def lookup_local(cat_id):
        lookups.append(("id", cat_id))
        return records.get(cat_id)

    real_by_name = quillbook.lookup_by_name

    def lookup_by_name(name):
        lookups.append(("name", name))
        return real_by_name(name)

    monkeypatch.setattr(quillbook, "lookup_local", lookup_local)
    monkeypatch.setattr(quillbook, "lookup_by_name", lookup_by_name)
    return records, lookups


def art(tmp_path, name, content=b"\x89PNG\r\n\x1a\nart"):
    path = tmp_path / name
    path.write_bytes(content)
    return str(path)


def uri(mime, content=b"\x89PNG\r\n\x1a\nart"):
    return f"data:{mime};base64," + base64.b64encode(content).decode()


def test_module_functions_show_their_parameters():
    assert inspect.getfullargspec(api_module._resolve_card).args == ["cat_id"]


@pytest.mark.parametrize("cat_id, view", [
    (7, {"cat_id": 7, "name": "Alpha Drake", "cost": "{2}{U}", "colors": "UR", "is_land": False}),
    ("7", {"cat_id": 7, "name": "Alpha Drake", "cost": "{2}{U}", "colors": "UR", "is_land": False}),
    (8, {"cat_id": 8, "name": "#8", "cost": "", "colors": "", "is_land": True}),
    ("0009", {"cat_id": 9, "name": "#0009", "cost": None, "colors": "", "is_land": False}),
    (404, {"cat_id": 404, "name": "#404", "cost": "", "colors": "", "is_land": False}),
])
def test_resolve_card_builds_the_view_with_its_fallbacks(catalogue, cat_id, view):
    records, _ = catalogue
    records[7] = {"name": "Alpha Drake", "mana_cost": "{2}{U}", "colors": "ur", "is_land": 0}
    records[8] = {"name": "", "colors": None, "is_land": "yes"}
    records[9] = {"mana_cost": None, "colors": ""}
    got = api_module._resolve_card(cat_id)
    assert got == view
    assert list(got) == ["cat_id", "name", "cost", "colors", "is_land"]


def test_resolve_card_lets_a_bad_id_fail():
    with pytest.raises(ValueError):
        api_module._resolve_card("seven")


@pytest.mark.parametrize("argument", [7, "7", None, {7: 1}, [], ()])
def test_thumbs_of_anything_but_a_list_or_tuple_or_of_nothing_are_empty(catalogue, argument):
    assert Api().get_card_thumb_uris(argument) == {}


def test_thumb_keys_are_whole_numbers_and_unusable_entries_are_left_out(catalogue, tmp_path):
    records, _ = catalogue
    records[7] = {"image_path": art(tmp_path, "7.png")}
    got = Api().get_card_thumb_uris((7, "seven", None, "8", [7], 9.0, float("inf"), float("nan")))
    assert got == {7: uri("image/png"), 8: "", 9: ""}


@pytest.mark.parametrize("name, mime", [
    ("a.png", "image/png"),
    ("b.jpg", "image/jpeg"),
    ("c.JPG", "image/jpeg"),
    ("d.jpeg", "image/jpeg"),
    ("e.JPEG", "image/jpeg"),
    ("f.webp", "image/png"),
    ("g", "image/png"),
])
def test_thumb_mime_type_follows_the_file_ending(catalogue, tmp_path, name, mime):
    records, _ = catalogue
    content = bytes(range(256)) * 3 + b"\x00\xff"
    records[1] = {"image_path": art(tmp_path, name, content)}
    assert Api().get_card_thumb_uris([1]) == {1: uri(mime, content)}


def test_missing_art_is_not_cached_and_is_found_once_it_arrives(catalogue, tmp_path):
    records, lookups = catalogue
    records[1] = {"name": "No Path"}
    records[2] = {"image_path": ""}
    records[3] = {"image_path": str(tmp_path / "later.png")}
    bridge = Api()
    assert bridge.get_card_thumb_uris([1, 2, 3, 4]) == {1: "", 2: "", 3: "", 4: ""}
    assert bridge._thumb_cache == {}
    art(tmp_path, "later.png")
    assert bridge.get_card_thumb_uris([3]) == {3: uri("image/png")}
    assert bridge._thumb_cache == {3: uri("image/png")}


def test_found_art_is_read_once_and_then_served_from_the_cache(catalogue, tmp_path):
    records, lookups = catalogue
    path = art(tmp_path, "1.png")
    records[1] = {"image_path": path}
    records[2] = {"image_path": str(tmp_path / "none.png")}
    bridge = Api()
    assert bridge.get_card_thumb_uris([1, "1", 2, 2]) == {1: uri("image/png"), 2: ""}
    assert lookups == [("id", 1), ("id", 2), ("id", 2)]
    (tmp_path / "1.png").unlink()
    assert bridge.get_card_thumb_uris([1]) == {1: uri("image/png")}
    assert Api().get_card_thumb_uris([1]) == {1: ""}  # the cache belongs to one bridge


def test_paths_that_name_no_readable_file_give_empty_text(catalogue, tmp_path):
    records, _ = catalogue
    (tmp_path / "folder.png").mkdir()
    good = art(tmp_path, "good.png")
    records.update({
        1: {"image_path": str(tmp_path / "folder.png")},
        2: {"image_path": good + "\0.png"},
        3: {"image_path": 5},  # not a path at all
        4: {"image_path": good.encode()},
        5: {"image_path": tmp_path / "good.png"},
    })
    bridge = Api()
    assert bridge.get_card_thumb_uris([1, 2, 3, 4, 5]) == {1: "", 2: "", 3: "", 4: uri("image/png"),
                                                           5: uri("image/png")}


def test_a_failing_card_index_reaches_the_caller(catalogue, monkeypatch):
    def broken(cat_id):
        raise RuntimeError("index gone")

    monkeypatch.setattr(quillbook, "lookup_local", broken)
    with pytest.raises(RuntimeError, match="index gone"):
        Api().get_card_thumb_uris([1])


def test_thumbs_by_name_are_keyed_by_the_name_as_given(catalogue, tmp_path):
    records, lookups = catalogue
    records[1] = {"name": "Alpha Drake", "image_path": art(tmp_path, "1.jpeg")}
    records[2] = {"name": "Bare Card"}
    records[3] = {"name": "Gamma Wisp", "image_path": art(tmp_path, "3.png")}
    names = ["  ALPHA drake ", "Bare Card", "Unknown", 3, None, "gamma wisp", "  ALPHA drake "]
    got = Api().get_card_thumbs_by_names(names)
    assert got == {"  ALPHA drake ": uri("image/jpeg"), "gamma wisp": uri("image/png")}
    assert list(got) == ["  ALPHA drake ", "gamma wisp"]
    assert [c for c in lookups if c[0] == "name"] == [("name", "  ALPHA drake ")]  # the one warm-up


def test_the_name_index_is_built_once_from_the_first_non_empty_name(catalogue):
    records, lookups = catalogue
    records[1] = {"name": "Alpha Drake"}
    Api().get_card_thumbs_by_names(("", 7, "alpha drake", "other"))
    assert lookups == [("name", "alpha drake"), ("id", 1)]
    lookups.clear()
    Api().get_card_thumbs_by_names(["Alpha Drake"])
    assert lookups == [("id", 1)]  # the index is there now: no warm-up


@pytest.mark.parametrize("names", [[], ["", 1], ["Alpha Drake"]])
def test_no_catalogue_means_no_lookup_and_nothing_found(catalogue, names):
    _, lookups = catalogue
    assert Api().get_card_thumbs_by_names(names) == {}
    assert lookups == []


@pytest.mark.parametrize("argument", ["Alpha Drake", None, {"Alpha Drake": 1}])
def test_thumbs_by_name_of_anything_but_a_list_or_tuple_are_empty(catalogue, argument):
    records, lookups = catalogue
    records[1] = {"name": "Alpha Drake"}
    assert Api().get_card_thumbs_by_names(argument) == {}
    assert lookups == []


def test_index_entries_without_an_id_are_not_found(catalogue, monkeypatch):
    records, lookups = catalogue
    records[1] = {"name": "Alpha Drake"}
    monkeypatch.setattr(quillbook, "_name_index", {"alpha drake": {"_cat_id": None}, "beta": {}, "gamma": None})
    assert Api().get_card_thumbs_by_names(["Alpha Drake", "Beta", "Gamma"]) == {}
    assert lookups == []


def test_the_stand_in_cards_art_arrives_as_png_and_jpeg():
    quillbook.load()
    try:
        got = Api().get_card_thumbs_by_names(["Dawnrail Squire", " lantern acolyte", "SKYHOLLOW COURIER",
                                              "Bastion Pikeman"])
    finally:
        quillbook.load()
    assert [(name, u.split(";")[0]) for name, u in got.items()] == [
        ("Dawnrail Squire", "data:image/png"),
        (" lantern acolyte", "data:image/jpeg"),
        ("SKYHOLLOW COURIER", "data:image/jpeg"),
    ]
    png = base64.b64decode(got["Dawnrail Squire"].split(",", 1)[1])
    jpeg = base64.b64decode(got[" lantern acolyte"].split(",", 1)[1])
    assert png.startswith(b"\x89PNG\r\n\x1a\n") and jpeg.startswith(b"\xff\xd8") and jpeg.endswith(b"\xff\xd9")


def test_resolve_card_takes_its_id_by_name_too(catalogue):
    records, _ = catalogue
    records[7] = {"name": "Alpha Drake"}
    assert api_module._resolve_card(cat_id="7")["name"] == "Alpha Drake"
    with pytest.raises(TypeError):
        api_module._resolve_card()
    with pytest.raises(TypeError):
        api_module._resolve_card(7, 8)


class Renamed(str):
    """A name that trims itself its own way."""

    def strip(self, chars=None):
        return "ALPHA DRAKE"


@pytest.mark.parametrize("name, found", [
    ("alpha drake", True),
    ("\t\n ALPHA Drake\x0b\x0c\r", True),
    ("\x1c\x1d\x1e\x1falpha drake\x1f", True),  # separators Python's strip removes too
    ("\u00a0\u2003Alpha DRAKE\u3000", True),  # blanks outside ASCII
    ("\u00c6THER VIAL", True),  # letters outside ASCII
    ("alpha\u00a0drake", False),
    ("alpha  drake", False),
    ("\x00alpha drake", False),
    (Renamed("anything"), True),  # its own strip() is asked, then lower() of what that gives
])
def test_names_are_trimmed_and_lower_cased_as_python_does_it(catalogue, tmp_path, name, found):
    records, _ = catalogue
    records[1] = {"name": "Alpha Drake", "image_path": art(tmp_path, "1.png")}
    records[2] = {"name": "\u00c6ther Vial", "image_path": art(tmp_path, "2.png")}
    got = Api().get_card_thumbs_by_names([name])
    assert got == ({name: uri("image/png")} if found else {})
    assert [type(key) for key in got] == ([type(name)] if found else [])


def test_thumbs_by_name_ask_the_bridges_get_card_thumb_uris_as_it_stands(catalogue, tmp_path):
    records, _ = catalogue
    records[1] = {"name": "Alpha Drake", "image_path": art(tmp_path, "1.png")}
    asked = []

    class Patched(Api):
        def get_card_thumb_uris(self, cat_ids):
            asked.append(cat_ids)
            return {1: "data:from-the-subclass"}

    assert Patched().get_card_thumbs_by_names(["Alpha Drake"]) == {"Alpha Drake": "data:from-the-subclass"}
    bridge = Api()
    bridge.get_card_thumb_uris = lambda cat_ids: asked.append(cat_ids) or {1: "data:from-the-instance"}
    assert bridge.get_card_thumbs_by_names(["Alpha Drake"]) == {"Alpha Drake": "data:from-the-instance"}
    assert asked == [[1], [1]]
    assert Api().get_card_thumbs_by_names(["Alpha Drake"]) == {"Alpha Drake": uri("image/png")}


def test_a_thumbnail_cache_of_another_mapping_type_is_asked_through_in_and_indexing(catalogue, tmp_path):
    records, lookups = catalogue
    records[1] = {"image_path": art(tmp_path, "1.png")}
    records[2] = {}

    class LoggedCache(collections.UserDict):
        def __contains__(self, key):
            calls.append(("in", key))
            return super().__contains__(key)

        def __getitem__(self, key):
            calls.append(("get", key))
            return super().__getitem__(key)

    calls = []
    bridge = Api()
    bridge._thumb_cache = LoggedCache()
    assert bridge.get_card_thumb_uris([1, 2, 1]) == {1: uri("image/png"), 2: ""}
    assert calls == [("in", 1), ("in", 2), ("in", 1), ("get", 1)]
    assert dict(bridge._thumb_cache) == {1: uri("image/png")} and lookups == [("id", 1), ("id", 2)]


@pytest.mark.parametrize("size", [0, 1, 2, 3, 4, 5, 65_535, 65_536, 200_001])
def test_art_of_any_size_is_encoded_whole(catalogue, tmp_path, size):
    records, _ = catalogue
    content = bytes((n * 7 + n // 256) % 256 for n in range(size))
    records[1] = {"image_path": art(tmp_path, "1.jpg", content)}
    assert Api().get_card_thumb_uris([1]) == {1: uri("image/jpeg", content)}


class Painted(str):
    def upper(self):
        return "painted"


@pytest.mark.parametrize("colors, shown", [
    ("wubrg", "WUBRG"),
    ("Wu", "WU"),
    ("{w/u} 2", "{W/U} 2"),
    ("ß\u00f1", "SS\u00d1"),  # outside ASCII, as str.upper() does it
    (Painted("wu"), "painted"),  # its own upper() is asked
])
def test_colors_are_shown_in_upper_case_as_python_writes_it(catalogue, colors, shown):
    records, _ = catalogue
    records[7] = {"colors": colors}
    assert api_module._resolve_card(7)["colors"] == shown


def test_colors_that_are_not_text_fail_as_upper_would(catalogue):
    records, _ = catalogue
    records[7] = {"colors": ["w"]}
    with pytest.raises(AttributeError, match="upper"):
        api_module._resolve_card(7)
