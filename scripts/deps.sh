# Sourced by the other scripts: installs the Debian packages the build, the
# tests and the demo need, when any is missing. Safe to run again.
QV_PACKAGES="cmake g++ make pybind11-dev python3 python3-dev python3-pytest libgtest-dev libbenchmark-dev libcurl4-openssl-dev libssl-dev"

qv_install_deps() {
  local missing=()
  for pkg in $QV_PACKAGES; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

# Debian's pytest and pybind11 serve Debian's interpreter; a PATH may put
# another python3 first, so the build, the tests and the demo all use this one.
QV_PYTHON=/usr/bin/python3
QV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QV_BUILD="$QV_ROOT/build"
# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
QV_BUILD_ASAN="$QV_ROOT/build-asan"

qv_build() {
  cmake -S "$QV_ROOT" -B "$QV_BUILD" -DPython_EXECUTABLE="$QV_PYTHON" >/dev/null
  cmake --build "$QV_BUILD" -j "$(nproc)"
}

# Builds build/ and build-asan/ side by side: each tree has stretches where
# one job runs alone (linking), which the other fills.
qv_build_with_sanitized() {
  cmake -S "$QV_ROOT" -B "$QV_BUILD" -DPython_EXECUTABLE="$QV_PYTHON" >/dev/null
  cmake -S "$QV_ROOT" -B "$QV_BUILD_ASAN" -DPython_EXECUTABLE="$QV_PYTHON" -DQV_SANITIZE=ON >/dev/null
  cmake --build "$QV_BUILD" -j "$(nproc)" &
  local plain=$!
  cmake --build "$QV_BUILD_ASAN" -j "$(nproc)" &
  local sanitized=$!
  local status=0
  wait "$plain" || status=$?
  wait "$sanitized" || status=$?
  return "$status"
}
