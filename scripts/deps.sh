# Sourced by the other scripts: installs the Debian packages the build, the
# tests and the demo need, when any is missing. Safe to run again.

# The Debian release this machine runs, by its codename (bookworm, trixie, ...).
qv_release() {
  (. /etc/os-release && echo "${VERSION_CODENAME:-}")
}

# qv_packages <codename>: the packages the build, the tests and the demo need
# on that Debian release. pywebview's GTK side is WebKitGTK's 4.0 API on
# Debian 12 (pywebview 3.3.5) and its 4.1 API from Debian 13 on (pywebview 5).
qv_packages() {
  local webkit=gir1.2-webkit2-4.1
  [ "$1" != bookworm ] || webkit=gir1.2-webkit2-4.0
  echo "cmake g++ make pybind11-dev python3 python3-dev python3-pytest libgtest-dev libbenchmark-dev" \
    "libcurl4-openssl-dev libssl-dev ca-certificates openssl python3-webview $webkit xvfb xauth"
}
# The Windows cross build and the wine64 that runs its tests (about 30 s to
# install on a fresh machine, without the recommended desktop libraries).
QV_WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix wine64 googletest"

# The packages named that are not installed, one a line.
qv_missing_packages() {
  for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || echo "$pkg"
  done
}

# How long, in seconds, one install waits in all for another package run to
# let go of the package manager's locks: on a fresh machine Debian's daily apt
# update and upgrade hold them for minutes.
QV_APT_LOCK_WAIT_S=${QV_APT_LOCK_WAIT_S:-600}
QV_APT_LOCKS="/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock"

# The processes that hold any of the package manager's locks, "<pid> <command
# line>" a line. apt locks with fcntl, and the kernel's table of those locks
# names their holders to any user, without fuser (psmisc) or root. Prints
# nothing, and never fails, where it cannot tell.
qv_apt_lock_holders() {
  local lock id ids="" pid cmdline
  for lock in $QV_APT_LOCKS; do
    id=$(stat -c '%Hd %Ld %i' "$lock" 2>/dev/null) || continue
    # /proc/locks names a file as hexadecimal major:minor:inode.
    ids+=" $(printf '%02x:%02x:%s' $id)"
  done
  { awk -v ids="$ids" 'BEGIN { split(ids, list, " "); for (i in list) held[list[i]] }
    $2 != "->" && $6 in held { print $5 }' /proc/locks 2>/dev/null || true; } | sort -un | while read -r pid; do
    cmdline=$(tr '\0\n' '  ' 2>/dev/null <"/proc/$pid/cmdline") || cmdline=""  # the holder may be gone
    echo "$pid ${cmdline% }"
  done
}

# Now, in microseconds: $EPOCHREALTIME without its decimal point, which is
# the locale's, with six digits after it.
qv_now_us() {
  echo "${EPOCHREALTIME/[^0-9]/}"
}

# qv_apt_get <deadline> <apt-get arguments>...: apt-get as root or through
# sudo. While another package run holds the locks it says so, from the first
# try that meets them, and tries again every two seconds until the deadline
# (qv_now_us); then it names the holder.
qv_apt_get() {
  local deadline=$1
  shift
  local sudo="" status errors holders waiting_for="" left nap
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  while true; do
    status=0
    # apt's errors are held back: those of a try that met the lock are not news.
    # Its messages in English, whatever the locale, tell the lock's error; env
    # carries the variables through sudo.
    { errors=$($sudo env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>&1 1>&3 3>&-); } 3>&1 || status=$?
    holders=""
    [ "$status" -eq 0 ] || holders=$(qv_apt_lock_holders)
    # A holder gone since the failed try leaves only apt's words to tell it.
    if [ "$status" -eq 0 ] || { [ -z "$holders" ] && [[ $errors != *"Could not get lock"* ]]; }; then
      [ -z "$errors" ] || printf '%s\n' "$errors" >&2
      return "$status"
    fi
    holders=${holders//$'\n'/, }
    holders=${holders:-another process}
    # Said before the bound is looked at: however short the bound, and however
    # slow this try, the wait is never silent.
    if [ "$holders" != "$waiting_for" ]; then
      echo "Waiting for the package manager's lock held by $holders..."
      waiting_for=$holders
    fi
    left=$((deadline - $(qv_now_us)))
    if [ "$left" -le 0 ]; then
      printf '%s\n' "$errors" >&2
      echo "Gave up after $QV_APT_LOCK_WAIT_S s (QV_APT_LOCK_WAIT_S) waiting for the package manager's lock, held by $holders" >&2
      return "$status"
    fi
    # The last nap ends at the deadline, so the last try comes on time.
    [ "$left" -le 2000000 ] || left=2000000
    printf -v nap '%d.%06d' $((left / 1000000)) $((left % 1000000))
    sleep "$nap"
  done
}

# qv_apt_install "<apt-get install options>" <package>...: one update, then
# the install, as root or through sudo.
qv_apt_install() {
  local options=$1
  shift
  echo "Installing: $*"
  local deadline=$(($(qv_now_us) + QV_APT_LOCK_WAIT_S * 1000000))
  qv_apt_get "$deadline" update -qq && qv_apt_get "$deadline" install -y -qq $options "$@"
}

qv_install_deps() {
  local missing
  missing=$(qv_missing_packages $(qv_packages "$(qv_release)"))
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
