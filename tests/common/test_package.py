"""The assembled package holds the eight extension modules beside the stand-ins."""
import importlib
import subprocess
import sys

import pytest

MODULES = ["watchers", "api", "tallyhall", "poolwright", "swapwise", "fieldlens", "auth", "telemetry"]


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
