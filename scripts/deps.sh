# Sourced by the other scripts: installs the Debian packages the build, the
# tests and the demo need, when any is missing. Safe to run again.
QV_PACKAGES="cmake g++ make pybind11-dev python3 python3-dev python3-pytest libgtest-dev libbenchmark-dev libcurl4-openssl-dev libssl-dev ca-certificates openssl python3-webview gir1.2-webkit2-4.0 xvfb xauth"
# The Windows cross build and the wine64 that runs its tests (about 30 s to
# install on a fresh machine, without the recommended desktop libraries).
QV_WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix wine64 googletest"

# The packages named that are not installed, one a line.
qv_missing_packages() {
  for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || echo "$pkg"
  done
}

# qv_apt_install "<apt-get install options>" <package>...: one update, then
# the install, as root or through sudo.
qv_apt_install() {
  local options=$1
  shift
  echo "Installing: $*"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $options "$@"
}

qv_install_deps() {
  local missing
  missing=$(qv_missing_packages $QV_PACKAGES)
  if [ -n "$missing" ]; then
    qv_apt_install "" $missing
  fi
}

# Installs the Windows cross tools when missing; a failed install is not an
# error (the Linux build does not need them), qv_windows_tools_missing tells.
qv_install_windows_deps() {
  local missing
  missing=$(qv_missing_packages $QV_WINDOWS_PACKAGES)
  if [ -n "$missing" ]; then
    qv_apt_install --no-install-recommends $missing || echo "Could not install:" $missing
  fi
}

# Prints what the Windows cross build lacks, nothing when all is there.
qv_windows_tools_missing() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || echo "x86_64-w64-mingw32-g++-posix (g++-mingw-w64-x86-64-posix)"
  [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || echo "wine64"
  [ -f /usr/src/googletest/CMakeLists.txt ] || echo "/usr/src/googletest (googletest)"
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

# The Windows cross build of the cores and their tests (no extension modules).
QV_BUILD_WINDOWS="$QV_ROOT/build-mingw"

qv_build_windows() {
  cmake -S "$QV_ROOT" -B "$QV_BUILD_WINDOWS" -DCMAKE_TOOLCHAIN_FILE="$QV_ROOT/cmake/mingw-w64-x86_64.cmake" >/dev/null
  cmake --build "$QV_BUILD_WINDOWS" -j "$(nproc)"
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
