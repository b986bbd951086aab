#!/usr/bin/env bash
# Checks an installed marbrook command: it converts a copy of the sample into
# the expected page, its help document lies where the Help menu looks for it,
# and it finds its Qt module.
#   check_program.sh PROGRAM     a path, or a command name looked up in PATH
set -euo pipefail
program=$(command -v "$1") || { echo "FAIL: no program $1" >&2; exit 1; }
[[ $program == /* ]] || program=$PWD/$program
source_dir=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# By its whole path, whose folder (mktemp's) holds a full stop.
cp "$source_dir/samples/memo.txt" memo.txt
env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$work/memo.txt" || fail "$program exited with $?"
cmp "$source_dir/samples/memo.expected.html" memo.html || fail "the page of the sample differs"

# As a filter: the sample through a pipe, its page, untitled, on standard
# output.
cat memo.txt | env -u DISPLAY -u WAYLAND_DISPLAY "$program" - >filtered.html || fail "the filter exited with $?"
LC_ALL=C sed 's|<title>memo.html</title>|<title></title>|' "$source_dir/samples/memo.expected.html" >untitled.html
cmp untitled.html filtered.html || fail "the filter's page of the sample differs"

# The shell's conventions: the version and a usage on standard output, unless
# a file has that name.
version=$("$program" --version) || fail "--version exited with $?"
[[ $version =~ ^marbrook\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed: $version"
usage=$("$program" --help 2>&1) || fail "--help exited with $?"
[[ $usage == 使い方:* ]] || fail "--help printed: $usage"
printf 'a' >--help
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help >stdout || fail "a file named --help was not converted"
[[ ! -s stdout && -f --help.html ]] || fail "a file named --help was not converted"

# The Help menu takes the real executable, links resolved: its directory,
# its name without the extension, ".TXT".
real=$(readlink -f "$program")
name=$(basename "$real")
document=$(dirname "$real")/${name%.*}.TXT
cmp "$source_dir/ui/marbrook.TXT" "$document" || fail "no help document at $document"

# With a display that cannot be reached, the window's module is loaded and
# Qt gives up on the display: the one clean line, status 2, none of Qt's. A
# module that is not found says so instead. The refusal's box, shown from a
# child that does the same, adds nothing to the refusal's line.
status=0
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=/nonexistent/marbrook:0 "$program" </dev/null >/dev/null 2>stderr ||
  status=$?
[[ $status == 2 && $(cat stderr) == "marbrook: ウィンドウを表示する画面がありません." ]] ||
  fail "the Qt module was not loaded, or Qt spoke: status $status: $(cat stderr)"
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=/nonexistent/marbrook:0 \
  "$program" missing.txt </dev/null >/dev/null 2>stderr && fail "a missing input was accepted"
[[ $(cat stderr) == "marbrook: missing.txt: 入力ファイルが存在しません: No such file or directory" ]] ||
  fail "a refusal with a box told more than its line: $(cat stderr)"
echo "OK: $program"
