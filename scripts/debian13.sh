# Sourced by scripts/test after deps.sh: the release tree built and tested
# against CPython 3.13, the interpreter of the host the modules are for, in a
# Debian 13 (trixie) root, where this machine's own Python is another. The
# root is made with debootstrap from the Debian archive this machine's apt
# uses, kept in build-debian13/ and made again when the packages it needs
# change. The build tree is build-debian13/qv/build.
#
# Whatever runs in the root runs in a mount and PID namespace of its own: the
# mounts it needs (proc, sys, dev/pts, dev/shm, tmp, the source tree read-only)
# are seen by no other process, and go with the namespace's last process,
# which ends with the run however the run ends. So no mount outlives a run, and
# none is ever in the way of `rm -rf` of the tree.

QV_DEBIAN13="$QV_ROOT/build-debian13"
# The packages the root was made with; written once it is whole.
QV_DEBIAN13_STAMP="$QV_DEBIAN13/qv/packages"
QV_DEBIAN13_PACKAGES="$(qv_packages trixie)"

# Why the leg does not run on this machine, one line; nothing when it runs.
# Where this machine's Python is 3.13 already, the main run covers it.
qv_debian13_not_needed() {
  if "$QV_PYTHON" -c 'import sys; sys.exit(sys.version_info[:2] != (3, 13))' 2>/dev/null; then
    echo "this machine's own Python is 3.13, which the main run covers"
  fi
}

# Installs debootstrap when the leg needs it and it is missing; a failed
# install is not an error, qv_debian13_unavailable tells.
qv_install_debian13_deps() {
  [ -z "$(qv_debian13_not_needed)" ] && [ "$(id -u)" -eq 0 ] || return 0
  command -v debootstrap >/dev/null || qv_apt_install "" debootstrap || echo "Could not install: debootstrap"
}

# The Debian archive this machine's apt installs from, by the label of its
# Release file; nothing when apt names none (another distribution, or no
# package lists yet).
qv_debian_archive() {
  apt-get indextargets --format '$(LABEL) $(REPO_URI)' 'Identifier: Packages' 2>/dev/null |
    awk '$1 == "Debian" { print $2; exit }'
}

# Why the leg cannot run here, one line; nothing when it can.
qv_debian13_unavailable() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "it needs root (debootstrap, chroot, mounts)"
  elif ! command -v debootstrap >/dev/null; then
    echo "debootstrap is missing and could not be installed"
  elif ! unshare --mount --propagation private --pid --fork --kill-child -- true 2>/dev/null; then
    echo "this machine lets it make no mount and PID namespace (unshare)"
  elif [ -z "$(qv_debian_archive)" ]; then
    echo "apt names no Debian archive to make the root from"
  fi
}

# What runs inside the namespace. qv_debian13_mount <root> <source tree>:
# what programs in the root need, and the source tree at /qv/src, read-only.
qv_debian13_mount() {
  local root=$1
  mount -t proc proc "$root/proc"
  mount -t sysfs -o ro sysfs "$root/sys"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
  mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
  mount -t tmpfs tmpfs "$root/dev/shm"
  mount -t tmpfs tmpfs "$root/tmp"
  mkdir -p "$root/qv/src"
  mount --bind -o ro "$2" "$root/qv/src"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"  # apt, and the tests that reach the package mirrors
}

# qv_debian13_chroot <root> <command>...: the command in the root, in a plain
# environment, as a user's shell would run it.
qv_debian13_chroot() {
  local root=$1
  shift
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"
}

# qv_debian13_make <root> <source tree> <archive> <packages>: makes the root
# afresh, unless its stamp names these packages.
qv_debian13_make() {
  local root=$1 source=$2 archive=$3 packages=$4
  [ "$(cat "$root/qv/packages" 2>/dev/null)" != "$packages" ] || return 0
  if [ -e "$root" ]; then
    echo "Removing the Debian 13 root made with other packages (or not finished)"
    rm -rf --one-file-system "$root"
  fi
  debootstrap --variant=minbase trixie "$root" "$archive"
  # No service is started in the root. dpkg does not wait for each file to
  # reach the disk: the root is a scratch tree, removed to make it again.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod +x "$root/usr/sbin/policy-rc.d"
  echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/qv-unsafe-io"
  qv_debian13_mount "$root" "$source"
  qv_debian13_chroot "$root" apt-get update -qq
  qv_debian13_chroot "$root" DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $packages
  qv_debian13_chroot "$root" apt-get clean
  echo "$packages" >"$root/qv/packages"
}

# qv_debian13_build_and_test <root> <source tree> <ctest arguments>...
qv_debian13_build_and_test() {
  local root=$1
  qv_debian13_mount "$root" "$2"
  shift 2
  qv_debian13_chroot "$root" sh -c '
    cmake -S /qv/src -B /qv/build -DPython_EXECUTABLE=/usr/bin/python3 >/dev/null &&
    cmake --build /qv/build -j "$(nproc)" &&
    cd /qv/build && ctest --output-on-failure -j "$(nproc)" "$@"' sh "$@"
}

# The command that runs one of the functions above (the first argument after
# it), in a mount and PID namespace of its own: its processes end with it, and
# it ends with unshare, the process that runs it (--kill-child).
qv_debian13_namespace=(unshare --mount --propagation private --pid --fork --kill-child -- bash -euo pipefail -c
  "$(declare -f qv_debian13_mount qv_debian13_chroot qv_debian13_make qv_debian13_build_and_test); \"\$@\""
  bash)

# Starts making the root in the background when it is missing or was made
# with other packages; qv_debian13_test waits for it. Sets QV_DEBIAN13_SKIP to
# the reason the leg does not run, if it does not.
qv_debian13_start() {
  QV_DEBIAN13_SKIP=$(qv_debian13_not_needed)
  [ -n "$QV_DEBIAN13_SKIP" ] || QV_DEBIAN13_SKIP=$(qv_debian13_unavailable)
  QV_DEBIAN13_MAKER=""
  [ -z "$QV_DEBIAN13_SKIP" ] || return 0
  [ "$(cat "$QV_DEBIAN13_STAMP" 2>/dev/null)" != "$QV_DEBIAN13_PACKAGES" ] || return 0
  # A mount under the root that is not ours (ours are never seen here) would
  # let its removal reach through it.
  if awk -v root="$QV_DEBIAN13/" 'index($2 "/", root) == 1 { found = 1 } END { exit !found }' /proc/self/mounts; then
    QV_DEBIAN13_SKIP="something is mounted under $QV_DEBIAN13"
    return 0
  fi
  QV_DEBIAN13_LOG=$(mktemp)
  # The background job is unshare itself (exec), in a session of its own: an
  # interrupt from the terminal does not reach apt in the middle of an
  # install; the run's end stops it with SIGKILL, the one signal unshare does
  # not ignore, and the namespace goes with it.
  (exec setsid "${qv_debian13_namespace[@]}" qv_debian13_make "$QV_DEBIAN13" "$QV_ROOT" "$(qv_debian_archive)" \
    "$QV_DEBIAN13_PACKAGES") >"$QV_DEBIAN13_LOG" 2>&1 &
  QV_DEBIAN13_MAKER=$!
  # (errexit holds in the trap too: nothing in it may fail.)
  trap 'rm -f "$QV_DEBIAN13_LOG"; [ -z "$QV_DEBIAN13_MAKER" ] || kill -KILL "$QV_DEBIAN13_MAKER" 2>/dev/null || true' EXIT
}

# Waits for the root, then builds the release tree in it and runs CTest there
# with these arguments; or says in one line why the leg does not run.
qv_debian13_test() {
  if [ -n "$QV_DEBIAN13_SKIP" ]; then
    echo "Debian 13 build (CPython 3.13) skipped: $QV_DEBIAN13_SKIP"
    return 0
  fi
  if [ -n "$QV_DEBIAN13_MAKER" ]; then
    local status=0
    wait "$QV_DEBIAN13_MAKER" || status=$?
    QV_DEBIAN13_MAKER=""
    if [ "$status" -ne 0 ]; then
      cat "$QV_DEBIAN13_LOG"
      echo "Making the Debian 13 root in $QV_DEBIAN13 failed (status $status)"
      return "$status"
    fi
  fi
  echo "Debian 13 build (CPython 3.13), in a Debian 13 root in $QV_DEBIAN13:"
  "${qv_debian13_namespace[@]}" qv_debian13_build_and_test "$QV_DEBIAN13" "$QV_ROOT" "$@"
}
