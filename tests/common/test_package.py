"""The assembled package holds the extension modules beside the stand-ins."""
import importlib
import pathlib
import re
import subprocess
import sys

import pytest

from service._extension_modules import EXTENSION_MODULES as MODULES

ROOT = pathlib.Path(__file__).resolve().parents[2]


def test_module_list_is_the_one_in_cmake():
    cmake = (ROOT / "CMakeLists.txt").read_text()
    listed = re.search(r"set\(QV_MODULES ([^)]*)\)", cmake).group(1).split()
    assert list(MODULES) == listed
    assert sorted(p.name for p in (ROOT / "src").iterdir() if (p / "module.cc").exists()) == sorted(listed)


def test_readme_lists_every_module():
    readme = (ROOT / "README.md").read_text()
    assert re.findall(r"^\| `service\.(\w+)` \|", readme, re.M) == list(MODULES)


@pytest.mark.parametrize("name", MODULES)
def test_extension_module_imports(name):
    module = importlib.import_module(f"service.{name}")
    assert module.__file__.endswith(".so")


def test_package_init_imports_nothing():
    code = "import sys, service; print(sorted(m for m in sys.modules if m.startswith('service.')))"
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert out.stdout.strip() == "[]"


def test_demo_runs_to_its_end():
    out = subprocess.run([sys.executable, "-m", "service.main", "--demo", "--seconds", "1"],
                         capture_output=True, text=True, timeout=120)
    assert out.returncode == 0, out.stderr
    assert "demo finished" in out.stdout


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="the unwind records checked are Linux's")
@pytest.mark.parametrize("name", [*(f"service.{m}" for m in MODULES), "_qv_probe"])
def test_every_frame_unwinds_through_the_wrapped_personality_routines(name):
    # A frame whose unwind record names a C or C++ personality routine itself
    # would run its cleanups when the finalizing interpreter ends its thread;
    # the only references left are the wrappers' calls of the real routines.
    path = importlib.import_module(name).__file__
    relocations = subprocess.run(["readelf", "-rW", path], capture_output=True, text=True, check=True).stdout
    unwrapped = [line for line in relocations.splitlines() if "_personality_v0" in line and "JUMP_SLOT" not in line]
    assert unwrapped == []
