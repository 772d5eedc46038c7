#!/usr/bin/env bash
# The command line as a table: each row is an argument list, the exit status,
# the first line on stdout and the first line on stderr (globs; "" means
# nothing at all). A usage error names the argument at fault, exits 2 and
# writes only to stderr; a failed write on stdout exits 1; without a terminal vemo refuses to start and touches
# no file.
set -u
vemo=$1
# shellcheck source=scratch.sh
source "$(dirname "$0")/scratch.sh"

# row STATUS STDOUT STDERR ARGUMENT...
row() {
  local status=$1 out=$2 err=$3
  shift 3
  "$vemo" "$@" </dev/null >out 2>stderr
  local got=$?
  local what="vemo $*"
  [ "$got" = "$status" ] || fail "$what: exit $got, expected $status"
  if [ -z "$out" ]; then [ ! -s out ] || fail "$what: wrote to stdout: $(head -n1 out)"
  else [[ $(head -n1 out) == $out ]] || fail "$what: stdout begins '$(head -n1 out)', expected '$out'"; fi
  if [ -z "$err" ]; then [ ! -s stderr ] || fail "$what: wrote to stderr: $(cat stderr)"
  else [[ $(head -n1 stderr) == $err ]] || fail "$what: stderr begins '$(head -n1 stderr)', expected '$err'"; fi
  if [ "$status" = 2 ]; then
    [ "$(sed -n 2p stderr)" = "Try 'vemo --help'." ] || fail "$what: no hint to --help: $(cat stderr)"
  fi
}

# --check-printer on a printer that is surely ready: a file in the test's directory.
export VEMO_PRINTER=file:$dir/page.txt
usage='Usage: vemo *'
version='vemo [0-9]*.[0-9]*'
#   status stdout    stderr                                                  arguments
row 0      "$usage"  ""                                                      --help
row 0      "$usage"  ""                                                      -h
row 0      "$version" ""                                                     --version
row 0      "$version" ""                                                     -V
row 0      "$usage"  ""                                                      --help --help
row 2      ""        "vemo: unknown option '--bogus'"                        --bogus
row 2      ""        "vemo: unknown option '-x'"                             -x
row 2      ""        "vemo: unknown option '-hV'"                            -hV
row 2      ""        "vemo: unknown option '--bogus=1'"                      --bogus=1
row 2      ""        "vemo: unknown option '--he'"                           --he
row 2      ""        "vemo: unexpected argument 'extra'"                     extra
row 2      ""        "vemo: unexpected argument 'foo'"                       --help foo
row 2      ""        "vemo: unexpected argument 'foo'"                       foo --help
row 2      ""        "vemo: unexpected argument '-'"                         -
row 2      ""        "vemo: unexpected argument '--'"                        --
row 2      ""        "vemo: unexpected argument ''"                          ""
row 2      ""        "vemo: unknown option '--bogus'"                        --version --bogus
row 2      ""        "vemo: option '--help' takes no value"                  --help=yes
row 2      ""        "vemo: '--version' cannot be used with '--help'"        --help --version
row 2      ""        "vemo: '-h' cannot be used with '-V'"                   -V -h
row 2      ""        "vemo: option '-f' needs a value (FILE)"                -f
row 2      ""        "vemo: option '--file' needs a value (FILE)"            --list --file
row 2      ""        "vemo: option '--file' needs a file name, not an empty text" -f ""
row 2      ""        "vemo: '--all' is for use with '--list'"                --all
row 2      ""        "vemo: '--all' is for use with '--list'"                -f x --all
row 2      ""        "vemo: option '--list' takes no value"                  --list=yes
row 2      ""        "vemo: '--list' cannot be used with '--help'"           --help --list
row 1      ""        "vemo: cannot read VEMO.DAT in *"                       --list
row 2      ""        "vemo: option '--add' needs a value (TEXT)"             --add
row 2      ""        "vemo: option '--clear' needs a value (N)"              --clear
row 2      ""        "vemo: option '--clear' needs an entry number from 1 to 13, not '-1'" --clear -1
row 2      ""        "vemo: '--clear' cannot be used with '--add'"           --add x --clear 2
row 2      ""        "vemo: '--list' cannot be used with '--clear'"          --clear=2 --list
row 2      ""        "vemo: '--all' is for use with '--list'"                --add x --all
row 1      ""        "vemo: cannot read nowhere in *"                        --list --all -f nowhere
row 0      "printer: the file *" ""                                         --check-printer
row 2      ""        "vemo: '--help' cannot be used with '--check-printer'"  --check-printer --help
row 2      ""        "vemo: unexpected argument 'now'"                       --check-printer now
row 2      ""        "vemo: option '--check-printer' takes no value"         --check-printer=yes

# A write error on stdout is an error: reported on stderr, exit 1. SIGPIPE is
# ignored for the broken pipe, so that the write fails with EPIPE instead of
# killing the program.
broken_pipe() {
  python3 -c 'import os, subprocess, sys
r, w = os.pipe()
os.close(r)
sys.exit(subprocess.call(sys.argv[1:], stdout=w, restore_signals=False))' "$@"
}
# out_row HOW STDERR ARGUMENT...
out_row() {
  local how=$1 err=$2
  shift 2
  case $how in
    full) "$vemo" "$@" >/dev/full 2>stderr ;;
    closed) "$vemo" "$@" >&- 2>stderr ;;
    pipe) broken_pipe "$vemo" "$@" 2>stderr ;;
  esac
  local got=$?
  [ "$got" = 1 ] || fail "vemo $* to a $how stdout: exit $got, expected 1"
  [ "$(cat stderr)" = "$err" ] || fail "vemo $* to a $how stdout: stderr '$(cat stderr)', expected '$err'"
}
#       stdout  stderr                                           arguments
out_row full    "vemo: write error: No space left on device"     --help
out_row full    "vemo: write error: No space left on device"     --version
out_row closed  "vemo: write error: Bad file descriptor"         --help
out_row closed  "vemo: write error: Bad file descriptor"         -V
out_row pipe    "vemo: write error: Broken pipe"                 --help
out_row pipe    "vemo: write error: Broken pipe"                 --version
out_row full    "vemo: write error: No space left on device"     --check-printer
out_row pipe    "vemo: write error: Broken pipe"                 --check-printer

# No arguments and no terminal: the full-screen program does not start.
"$vemo" </dev/null >out 2>stderr; got=$?
[ "$got" = 1 ] || fail "no terminal: exit $got, expected 1"
grep -qx 'vemo: needs a terminal' stderr || fail "no-terminal message is '$(cat stderr)'"
[ ! -e VEMO.DAT ] || fail "VEMO.DAT was created without a terminal"

# An empty setting counts as unset, for every variable: VEMO_FILE= keeps
# ./VEMO.DAT and VEMO_PRINTER= makes the choice an unset one makes (the
# report says the variable is empty).
# same_as_unset VARIABLE ARGUMENT...: vemo's output and status with the
# variable empty are those with it unset.
same_as_unset() {
  local name=$1
  shift
  env -u "$name" "$vemo" "$@" </dev/null >unset.out 2>&1
  local unset_status=$?
  env "$name=" "$vemo" "$@" </dev/null 2>&1 | sed "s/$name is empty/$name is unset/" >empty.out
  local empty_status=${PIPESTATUS[0]}
  [ "$unset_status" = "$empty_status" ] && cmp -s unset.out empty.out ||
    fail "$name= is not $name unset for vemo $*: exit $empty_status, $unset_status unset;"$'\n'"$(diff unset.out empty.out)"
}
printf 'in the working directory\r\n' >VEMO.DAT
#             variable      arguments
same_as_unset VEMO_FILE     --list
same_as_unset VEMO_PRINTER  --check-printer
same_as_unset VEMO_MOUSE    --version
rm VEMO.DAT

finish cli
