#!/usr/bin/env bash
# What a newcomer's first `make PROFILE` does on a fresh Debian: builds a
# minimal bookworm in a scratch chroot (debootstrap --variant=minbase, plus
# make), copies the committed tree into it, then times tools/setup.sh PROFILE
# and the build that target makes, and lists the packages the set-up added.
# For `run` it also starts the program once (--version, --check-printer);
# for `test` it then runs the whole `make test` there, so a package that the
# test profile lacks fails the check.
#
#   tools/fresh-machine-check.sh [run|test|package|bench]   (default: run)
#
# Exit status: 0 passed, 1 failed, 2 usage, 3 the package mirror could not
# be reached even after retries (nothing about the tree is known then).
#
# Needs root and the network (it installs debootstrap where it is missing);
# leaves nothing behind.
# Each step in the chroot runs in mount and PID namespaces of its own: its
# /proc, /dev, /sys, /tmp and /run vanish with it, and so does every process
# it left running, however it ends.
set -euo pipefail

profile=${1:-run}
case $profile in
  run | test | package | bench) ;;
  *) echo "usage: $0 [run|test|package|bench]" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
say() { echo "fresh-machine-check: $*" >&2; }
[ "$(id -u)" -eq 0 ] || { say "needs root"; exit 1; }
for tool in unshare chroot; do
  command -v "$tool" >/dev/null || { say "needs $tool"; exit 1; }
done

scratch=$(mktemp -d /tmp/vemo-fresh.XXXXXX)
chroot_dir=$scratch/root
# The namespaces took their mounts with them; should one still be there,
# the tree is left alone rather than removed through it.
cleanup() {
  if grep -qF " $chroot_dir/" /proc/self/mountinfo; then
    say "mounts are left under $chroot_dir; not removing it"
  else
    rm -rf --one-file-system "$scratch"
  fi
}
trap cleanup EXIT

# The mirror this machine's own apt uses, else debootstrap's default.
host_mirror() {
  {
    sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null
    sed -n 's/^deb  *\(\[[^]]*\] *\)\{0,1\}\([^ ]*\)  *bookworm .*/\2/p' /etc/apt/sources.list 2>/dev/null
  } | grep -v -e security -e '^$' | head -n1 || true
}

# What apt and debootstrap print when the mirror, not the tree, is at fault.
mirror_trouble() {
  grep -Eq 'Failed to fetch|Temporary failure resolving|Could not resolve|Could not connect|Connection failed|Connection timed out|Unable to connect|Network is unreachable|Failed getting release file|Couldn.t download|Hash Sum mismatch|Release file .* is not valid yet|Undetermined Error' "$1"
}

mirror_unreachable() {
  say "=================================================================="
  say "THE PACKAGE MIRROR CANNOT BE REACHED: $1"
  say "the fresh-machine check did not run"
  say "=================================================================="
  exit 3
}

# attempt LOG COMMAND...: runs COMMAND up to three times while its failure
# is the mirror's; 0 when it passed, 1 when it failed for another reason.
attempt() {
  local log=$1 try
  shift
  for try in 1 2 3; do
    if "$@" >"$log" 2>&1; then return 0; fi
    mirror_trouble "$log" || return 1
    [ "$try" -eq 3 ] || { say "the mirror failed (attempt $try), trying again"; sleep $((try * 10)); }
  done
  tail -n 20 "$log" >&2
  mirror_unreachable "$(grep -Em1 'Failed|Temporary|Could not|Connection|unreachable|download' "$log" || echo "see above")"
}

# in_chroot COMMAND: runs COMMAND in the chroot, in fresh namespaces that
# give it what a booted machine has: a root that is a mount of its own (ip
# netns exec, as the ssh tests use it, remounts /), /proc, /sys, /dev with
# its ptys (tmux, script), /dev/shm, and empty /tmp and /run.
in_chroot() {
  unshare --mount --pid --fork --kill-child --propagation private -- bash -c '
    set -e
    c=$1
    mount --bind "$c" "$c"
    mount -t proc proc "$c/proc"
    mount --rbind /sys "$c/sys"
    mount --rbind /dev "$c/dev"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$c/dev/shm"
    mount -t tmpfs -o mode=1777 tmp "$c/tmp"
    mount -t tmpfs -o mode=755 run "$c/run"
    shift
    exec chroot "$c" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM="${TERM:-xterm}" \
      LANG=C.UTF-8 bash -c "$1"' in_chroot "$chroot_dir" "$1"
}

install_debootstrap() {
  apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
      -o Acquire::Retries=3 debootstrap
}
if ! command -v debootstrap >/dev/null; then
  echo "== installing debootstrap"
  attempt "$scratch/debootstrap-install.log" install_debootstrap ||
    { tail -n 20 "$scratch/debootstrap-install.log" >&2; exit 1; }
fi

# VEMO_FRESH_MIRROR names another mirror (one that is down shows what a
# network failure does).
mirror=${VEMO_FRESH_MIRROR:-$(host_mirror)}
echo "== debootstrap bookworm (minbase) into $chroot_dir"
fresh_debootstrap() { rm -rf --one-file-system "$chroot_dir"; debootstrap --variant=minbase bookworm "$chroot_dir" $mirror; }
attempt "$scratch/debootstrap.log" fresh_debootstrap ||
  { tail -n 20 "$scratch/debootstrap.log" >&2; exit 1; }
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
# Packages that bring a daemon (cups) must not start it in the chroot; apt
# tries a failed download again itself before giving up.
printf '#!/bin/sh\nexit 101\n' >"$chroot_dir/usr/sbin/policy-rc.d"
chmod 755 "$chroot_dir/usr/sbin/policy-rc.d"
echo 'Acquire::Retries "5";' >"$chroot_dir/etc/apt/apt.conf.d/80retries"

# make is what a user needs to type `make run` at all; the package lists
# are dropped again so that the set-up's own apt-get update is timed too.
attempt "$scratch/make.log" in_chroot "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends make && rm -rf /var/lib/apt/lists/*" ||
  { tail -n 20 "$scratch/make.log" >&2; exit 1; }
in_chroot "dpkg-query -W -f='\${Package}\n'" | sort >"$scratch/before"
mkdir "$chroot_dir/src"
git -C "$root" archive HEAD | tar -x -C "$chroot_dir/src"

case $profile in
  run) build="cmake --preset release >/dev/null && cmake --build --preset release --target vemo" ;;
  test) build="cmake --preset release >/dev/null && cmake --build --preset release --target vemo && cmake --preset debug >/dev/null && cmake --build --preset debug" ;;
  package) build="cmake --preset release >/dev/null && cmake --build --preset release" ;;
  bench) build="cmake --preset bench >/dev/null && cmake --build --preset bench" ;;
esac

now() { date +%s.%N; }
start=$(now)
attempt "$scratch/setup.log" in_chroot "cd /src && tools/setup.sh $profile" ||
  { tail -n 20 "$scratch/setup.log" >&2; exit 1; }
set_up=$(now)
in_chroot "cd /src && $build" >"$scratch/build.log" 2>&1 || { tail -n 20 "$scratch/build.log" >&2; exit 1; }
built=$(now)

in_chroot "dpkg-query -W -f='\${Package}\n'" | sort >"$scratch/after"
added=$(comm -13 "$scratch/before" "$scratch/after")
echo "== tools/setup.sh $profile added $(wc -l <<<"$added") packages:"
fmt -w 78 <<<"$added" | sed 's/^/   /'
if [ "$profile" = run ]; then
  in_chroot "/src/build/release/vemo --version"
  in_chroot "VEMO_PRINTER=none /src/build/release/vemo --check-printer" || true
fi
awk -v a="$start" -v b="$set_up" -v c="$built" \
  'BEGIN { printf "== set-up %.1f s, build %.1f s, together %.1f s\n", b - a, c - b, c - a }'

if [ "$profile" = test ]; then
  echo "== make test on the fresh machine"
  tested_from=$(now)
  status=0
  in_chroot "cd /src && make test" || status=$?
  awk -v a="$tested_from" -v b="$(now)" 'BEGIN { printf "== make test %.1f s\n", b - a }'
  [ "$status" -eq 0 ] || { say "make test failed on the fresh machine"; exit 1; }
fi
