#!/usr/bin/env bash
# Installs the Debian packages one task needs, and only those:
#
#   tools/setup.sh [PROFILE]        installs what PROFILE lacks (default: test)
#   tools/setup.sh --list PROFILE   prints PROFILE's packages, one a line,
#                                   and installs nothing
#
# PROFILE is one of
#   run      build the program and run it (make run)
#   test     build everything with the sanitizers and run every test (make test)
#   package  build the .deb and check it (make package)
#   bench    build and run the benchmarks (make bench)
#
# Installs as root or through sudo; without either it prints the one command
# to run and stops. tests/setup checks these lists against what the build and
# the tests really use.
set -euo pipefail

# Building and running the program: the compiler, the build tools, the
# CUPS headers (libcups itself is loaded at run time), and the terminfo
# entries of the common terminals beyond xterm (Vemo reads them itself).
run_packages=(
  g++ make cmake ninja-build pkg-config
  ncurses-term
  libcups2-dev
)

# The test suites' tools, each with the tests that call it. The fuzzer
# runtime that goes with clang is added by fuzzer_runtime_package below.
test_packages=(
  googletest libgtest-dev libgmock-dev        # the unit and integration tests
  python3 tmux                                # tests/e2e, tests/print: the program in tmux
  faketime                                    # tests/print: a fixed date and time on the page
  cups cups-client cups-bsd cups-core-drivers # tests/print, tests/check_printer: a private cupsd
  cups-filters poppler-utils                  # tests/print: texttopdf, and the PDF read back
  cups-ipp-utils dbus-daemon                  # tests/print: simulated IPP printers on a private bus
  util-linux                                  # flock, prlimit
  locales                                     # tests/platform: a Latin-1 locale made by localedef
  libncurses-dev                              # tests/platform: the terminfo reader against libtinfo
  groff-base man-db                           # tests/docs: the manual page renders cleanly
  clang                                       # fuzz/: libFuzzer targets
  clang-format-14                             # .ci/run: every C++ file as .clang-format lays it out
  clang-tidy-14                               # .ci/run: src/ clean under .clang-tidy
)
# tests/terminals: real terminal emulators under Xvfb. kitty and alacritty
# load libGL themselves and do not depend on it, so Mesa is named here;
# alacritty loads libXcursor and libXi the same way.
test_terminal_packages=(
  xvfb x11-xkb-utils xdotool xfonts-base fonts-dejavu-core  # a virtual X server, its layouts, keys
  xterm rxvt-unicode kitty kitty-terminfo alacritty        # the four terminals
  libgl1 libglx-mesa0 libgl1-mesa-dri libegl1 libegl-mesa0 # software OpenGL: kitty and alacritty
  libxcursor1 libxi6                                       # loaded by alacritty at start
  gnome-terminal konsole dbus                              # two more, each with a private session bus
  foot sway wtype grim                                     # foot on a headless compositor, keys, screenshots
)
# tests/terminals, the layers and the console: GNU screen; ssh and mosh to a
# private sshd across a slow link (network namespaces, a vde_switch hub and
# a wirefilter delaying each packet); the Linux console, a Debian kernel
# booted under QEMU with a busybox init.
test_console_packages=(
  screen openssh-server openssh-client mosh iproute2 vde2  # screen, ssh, mosh, the link
  qemu-system-x86 linux-image-amd64 busybox-static         # the Linux console
)
# The data file's safety tests: ACLs and extended attributes.
test_file_safety_packages=(acl)

# Building the .deb (dpkg-shlibdeps) and checking it.
package_packages=(dpkg-dev lintian file groff-base man-db)

# Google Benchmark, python3 for the whole-program harness, strace for its
# system-call counts (bench/floor_compare.py) and valgrind for the list of
# the key path's functions (bench/key_path_sections.py).
bench_packages=(libbenchmark-dev python3 strace valgrind)

usage() {
  echo "usage: tools/setup.sh [run|test|package|bench]" >&2
  echo "       tools/setup.sh --list run|test|package|bench" >&2
  exit 2
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# The major version of the clang++ that fuzz/run.sh will call: the installed
# one, else the one that installing the clang package would bring.
clang_major_version() {
  local version=""
  if command -v clang++ >/dev/null 2>&1; then
    version=$(clang++ -dumpversion 2>/dev/null || true)
  fi
  if [ -z "$version" ]; then
    version=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n1)
  fi
  echo "${version%%.*}"
}

# libFuzzer and the sanitizer runtimes come in a package named after clang's
# major version; the wrong one leaves -fsanitize=fuzzer unable to link.
fuzzer_runtime_package() {
  local major
  major=$(clang_major_version)
  [ -n "$major" ] && echo "libclang-rt-$major-dev"
}

# profile_packages PROFILE: the packages PROFILE needs besides the fuzzer
# runtime, one a line.
profile_packages() {
  local -a list=("${run_packages[@]}")
  case $1 in
    run) ;;
    test) list+=("${test_packages[@]}" "${test_terminal_packages[@]}" "${test_console_packages[@]}"
                "${test_file_safety_packages[@]}") ;;
    package) list+=("${package_packages[@]}") ;;
    bench) list+=("${bench_packages[@]}") ;;
    *) usage ;;
  esac
  printf '%s\n' "${list[@]}" | awk '!seen[$0]++'
}

apt_get() {
  if [ "$(id -u)" -eq 0 ]; then
    apt=(apt-get)
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    apt=(sudo apt-get)
  else
    echo "vemo setup: these Debian packages are missing. Install them with:" >&2
    echo "  sudo apt-get install $*" >&2
    exit 1
  fi
  # Other builds on the same machine may hold the dpkg lock for a while,
  # and a download that fails once is tried again.
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" -o DPkg::Lock::Timeout=600 -o Acquire::Retries=3 "$@"
}

updated=no
# install_missing PACKAGE...: installs those not installed yet.
install_missing() {
  local -a missing=()
  local p
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "vemo setup: installing ${missing[*]}"
  if [ "$updated" = no ]; then
    apt_get update -qq
    updated=yes
  fi
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

known_profile() { case $1 in run | test | package | bench) ;; *) usage ;; esac; }

if [ "${1:-}" = "--list" ]; then
  [ $# -eq 2 ] || usage
  known_profile "$2"
  profile_packages "$2"
  if [ "$2" = test ]; then fuzzer_runtime_package || true; fi
  exit 0
fi
[ $# -le 1 ] || usage
profile=${1:-test}
known_profile "$profile"
mapfile -t packages < <(profile_packages "$profile")
install_missing "${packages[@]}"
# Only now is the clang known whose runtime is needed.
if [ "$profile" = test ]; then
  runtime=$(fuzzer_runtime_package) || { echo "vemo setup: cannot tell clang's version" >&2; exit 1; }
  install_missing "$runtime"
fi
