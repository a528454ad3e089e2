"""The module's constants and the names it binds from its siblings."""
import subprocess
import sys

from service import fieldlens, paths, quillbook, rulesleaf


def test_constants():
    assert fieldlens.INDEX_URL.startswith("https://")
    assert fieldlens.INDEX_URL.endswith("/api/archetype-index/{fmt}")
    assert fieldlens.INDEX_URL.count("{fmt}") == 1
    assert fieldlens.KNOWN_FORMATS == ("Standard", "Pioneer", "Modern", "Legacy", "Vintage", "Pauper")
    values = {name: getattr(fieldlens, name) for name in
              ("CACHE_TTL_S", "FETCH_TIMEOUT_S", "MIN_SIG_MATCHES", "MIN_SIG_WITH_STAPLES", "MIN_STAPLE_SUPPORT",
               "STAPLE_WEIGHT")}
    assert values == {"CACHE_TTL_S": 86400, "FETCH_TIMEOUT_S": 8, "MIN_SIG_MATCHES": 2, "MIN_SIG_WITH_STAPLES": 1,
                      "MIN_STAPLE_SUPPORT": 2, "STAPLE_WEIGHT": 0.2}
    assert [type(v) for v in values.values()] == [int] * 5 + [float]


def test_sibling_names_are_bound_at_load():
    assert fieldlens.lookup_by_name is quillbook.lookup_by_name
    assert fieldlens.lookup_local is quillbook.lookup_local
    assert fieldlens.get_cached_meta is rulesleaf.get_cached_meta
    assert fieldlens.prefetch_async is rulesleaf.prefetch_async
    assert fieldlens._user_config_dir is paths._user_config_dir


def test_missing_sibling_name_fails_the_import():
    script = (
                "import service.rulesleaf as r\n"
        "del r.prefetch_async\n"
        "try:\n"
        "    import service.fieldlens\n"
        "except ImportError as e:\n"
        "    print('ImportError', repr(e.__cause__))\n"
    )
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True).stdout
    assert out.startswith("ImportError AttributeError(") and "prefetch_async" in out


def test_parameters_by_keyword():
    assert fieldlens.expected_sideboard(entry={"side": [{"n": "x", "p": 30}]}, limit=1) == \
        [{"name": "X", "c": None, "p": 30}]
    assert fieldlens.identify_from_observed(observed=[], index=None) is None
    assert fieldlens.fetch_format_index(fmt="", cache_only=True) is None
