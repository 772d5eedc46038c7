#!/usr/bin/env bash
# Checks the Debian packages that building and testing Vemo need and installs
# the missing ones with apt-get (as root, or through sudo). Without either it
# prints the one command to run and stops.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config
  libncurses-dev ncurses-term
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  tmux python3
  cups libcups2-dev cups-client cups-bsd cups-core-drivers
  faketime util-linux
  clang libclang-rt-14-dev
  groff-base man-db lintian dpkg-dev file
)

# The real-terminal tests (tests/terminals): a virtual X server and its
# keyboard layouts, keys from xdotool, the four terminals, their fonts, and
# Mesa's software OpenGL for kitty and alacritty (which load libGL
# themselves and do not depend on it).
terminal_test_packages=(
  xvfb x11-xkb-utils xdotool xfonts-base fonts-dejavu-core
  xterm rxvt-unicode kitty kitty-terminfo alacritty
  libgl1 libglx-mesa0 libgl1-mesa-dri libegl1 libegl-mesa0
)
packages+=("${terminal_test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "vemo setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt=(apt-get)
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  apt=(sudo apt-get)
else
  echo "vemo setup: these Debian packages are missing. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
