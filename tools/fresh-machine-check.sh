#!/usr/bin/env bash
# What a newcomer's first `make PROFILE` does on a fresh Debian: builds a
# minimal bookworm in a scratch chroot (debootstrap --variant=minbase, plus
# make), copies the committed tree into it, then times tools/setup.sh PROFILE
# and the build that target makes, and lists the packages the set-up added.
# For `run` it also starts the program once (--version, --check-printer).
#
#   tools/fresh-machine-check.sh [run|test|package|bench]   (default: run)
#
# Needs root, debootstrap and the network; takes a minute or two and leaves
# nothing behind. Not part of `make test`.
set -euo pipefail

profile=${1:-run}
root=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "fresh-machine-check: needs root" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "fresh-machine-check: needs debootstrap" >&2; exit 1; }

scratch=$(mktemp -d /tmp/vemo-fresh.XXXXXX)
chroot_dir=$scratch/root
cleanup() {
  umount "$chroot_dir/proc" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

echo "== debootstrap bookworm (minbase) into $chroot_dir"
debootstrap --variant=minbase bookworm "$chroot_dir" http://deb.debian.org/debian >"$scratch/debootstrap.log" 2>&1 ||
  { tail -n 20 "$scratch/debootstrap.log" >&2; exit 1; }
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
mount -t proc proc "$chroot_dir/proc"
in_chroot() { chroot "$chroot_dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM="${TERM:-xterm}" bash -c "$1"; }

# make is what a user needs to type `make run` at all; the package lists
# are dropped again so that the set-up's own apt-get update is timed too.
in_chroot "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends make >/dev/null 2>&1 && rm -rf /var/lib/apt/lists/*"
in_chroot "dpkg-query -W -f='\${Package}\n'" | sort >"$scratch/before"
mkdir "$chroot_dir/src"
git -C "$root" archive HEAD | tar -x -C "$chroot_dir/src"

case $profile in
  run) build="cmake --preset release >/dev/null && cmake --build --preset release --target vemo" ;;
  test) build="cmake --preset debug >/dev/null && cmake --build --preset debug" ;;
  package) build="cmake --preset release >/dev/null && cmake --build --preset release" ;;
  bench) build="cmake --preset bench >/dev/null && cmake --build --preset bench" ;;
  *) echo "usage: $0 [run|test|package|bench]" >&2; exit 2 ;;
esac

now() { date +%s.%N; }
start=$(now)
in_chroot "cd /src && tools/setup.sh $profile" >"$scratch/setup.log" 2>&1 || { tail -n 20 "$scratch/setup.log" >&2; exit 1; }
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
