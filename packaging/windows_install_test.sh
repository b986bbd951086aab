#!/usr/bin/env bash
# The Windows installer as a user runs it, under Wine: built into a folder of
# its own, installed silently, the installed program converts a file, then
# uninstalled silently. Arguments: cpack, the build directory, the package's
# file name (no extension), the samples folder.
set -euo pipefail
cpack=$1 build=$2 package=$3 samples=$4
run=$build/wine-run
drive_c=$build/wine-prefix/drive_c
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
folder=marbrook-install-test-$$
trap 'rm -rf "$work" "$drive_c/$folder"' EXIT

(cd "$work" && "$cpack" -G NSIS --config "$build/CPackConfig.cmake" >/dev/null)
[[ -f $work/$package.exe ]] || fail "cpack made no $package.exe"

"$run" "$work/$package.exe" /S "/D=C:\\$folder" || fail "silent install: status $?"
for f in marbrook.exe marbrook.TXT Uninstall.exe; do
  [[ -f $drive_c/$folder/$f ]] || fail "$f not installed"
done
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Marbrook"
[[ -f $menu/Marbrook.lnk ]] || fail "no Start-menu entry"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Marbrook'
"$run" reg query "$key" >/dev/null 2>&1 || fail "not listed among the installed programs"

# The installed program converts a file beside itself, silently.
cp "$samples/memo.txt" "$drive_c/$folder/memo.txt"
MARBROOK_NO_MESSAGE_BOXES=1 "$run" "C:\\$folder\\marbrook.exe" "C:\\$folder\\memo.txt" ||
  fail "the installed program: status $?"
expected=$(cat "$samples/memo.expected.html")
[[ $(cat "$drive_c/$folder/memo.html") == "$expected" ]] || fail "the installed program's page differs"
rm "$drive_c/$folder/memo.txt" "$drive_c/$folder/memo.html"

# In place (_?=), so that it ends before this script goes on; it cannot
# remove itself then, and only itself remains.
"$run" "C:\\$folder\\Uninstall.exe" /S "_?=C:\\$folder" || fail "silent uninstall: status $?"
left=$(cd "$drive_c/$folder" && ls)
[[ $left == Uninstall.exe ]] || fail "left after uninstalling: $left"
[[ ! -e $menu ]] || fail "the Start-menu entry stays"
if "$run" reg query "$key" >/dev/null 2>&1; then fail "still listed among the installed programs"; fi
echo "installed, converted and uninstalled"
