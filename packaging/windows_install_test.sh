#!/usr/bin/env bash
# The Windows installer as a user runs it, under Wine: built with the .zip
# into a folder of its own, installed silently, listed among the installed
# programs with its details, the installed program converts a file, neither
# upgraded nor uninstalled while it runs, then upgraded in place and into
# another folder, and uninstalled silently.
# Arguments: cpack, the build directory, the package's file name (no
# extension), the version, the samples folder.
set -euo pipefail
cpack=$1 build=$2 package=$3 version=$4 samples=$5
run=$build/wine-run
drive_c=$build/wine-prefix/drive_c
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
folder=marbrook-install-test-$$
other=marbrook-install-test-other-$$
trap 'rm -rf "$work" "$drive_c/$folder" "$drive_c/$other"' EXIT

(cd "$work" && "$cpack" -G 'NSIS;ZIP' --config "$build/CPackConfig.cmake" >/dev/null)
[[ -f $work/$package.exe ]] || fail "cpack made no $package.exe"

# The licence page, which a silent install does not show.
script=$(find "$work/_CPack_Packages" -name project.nsi)
grep -q "MUI_PAGE_LICENSE .*LICENSE\.txt" "$script" || fail "the installer has no licence page"

# The .zip holds what the installer installs, the Windows texts as built.
mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$work/$package.zip")
zipped=$(cd "$work/zip/$package" && ls)
[[ $zipped == $'LICENSE.txt\nmarbrook.TXT\nmarbrook.exe' ]] || fail "the .zip holds: $zipped"
cmp "$build/app/marbrook.TXT" "$work/zip/$package/marbrook.TXT" || fail "the .zip's help document differs"
cmp "$build/packaging/LICENSE.txt" "$work/zip/$package/LICENSE.txt" || fail "the .zip's licence differs"

# A silent install asks nothing: one that waited for an answer would time out.
install() {
  timeout 120 "$run" "$work/$package.exe" /S "/D=C:\\$1" || fail "silent install into C:\\$1: status $?"
}
check_installed() {
  for f in marbrook.exe marbrook.TXT LICENSE.txt Uninstall.exe uninstall-marbrook.exe; do
    [[ -f $drive_c/$1/$f ]] || fail "$f not installed in C:\\$1"
  done
  cmp "$build/app/marbrook.TXT" "$drive_c/$1/marbrook.TXT" || fail "the installed help document differs"
  [[ -f $menu/Marbrook.lnk ]] || fail "no Start-menu entry"
  [[ $(send_to | wc -l) == 2 ]] || fail "not both Send To shortcuts: $(send_to)"
  # A shortcut keeps its arguments in UTF-16, at an even or an odd offset.
  local utf8_link arguments
  utf8_link=$(send_to | grep 'UTF-8')
  arguments=$({ iconv -c -f UTF-16LE -t UTF-8 <"$utf8_link"; tail -c +2 "$utf8_link" | iconv -c -f UTF-16LE -t UTF-8; } 2>/dev/null | tr -d '\0') || true
  [[ $arguments == *'--to utf-8'* ]] || fail "the UTF-8 Send To shortcut does not ask for UTF-8"
}
# The user's Send To shortcuts, the page in the text's encoding and in
# UTF-8, wherever Wine keeps the user's profile.
send_to() { find "$drive_c/users" \( -path '*/SendTo/Marbrook.lnk' -o -path '*/SendTo/Marbrook (UTF-8).lnk' \) 2>/dev/null; }
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Marbrook"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Marbrook'
vendor_key='Software\The Marbrook developers'
# One value of the uninstall entry, as `reg query` gives it; its type too
# with `typed`.
value() {
  "$run" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
typed() {
  "$run" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *\(REG_[A-Z_]*\) *\(.*\)/\1 \2/p"
}

install "$folder"
check_installed "$folder"

# What Windows' list of installed programs shows of it.
expected_values=(DisplayName Marbrook Publisher 'The Marbrook developers' DisplayVersion "$version"
  DisplayIcon "C:\\$folder\\marbrook.exe" InstallLocation "C:\\$folder")
for ((i = 0; i < ${#expected_values[@]}; i += 2)); do
  name=${expected_values[i]} expected=${expected_values[i + 1]}
  actual=$(value "$name")
  [[ $actual == "$expected" ]] || fail "the uninstall entry's $name is '$actual', not '$expected'"
done
# Flags as Windows documents them, DWORDs; the entries that uninstall run
# Uninstall.exe, which waits for the uninstaller.
for flag in NoModify NoRepair; do
  [[ $(typed "$flag") == "REG_DWORD 0x1" ]] || fail "the uninstall entry's $flag is '$(typed "$flag")', not a DWORD 1"
done
[[ $(value UninstallString) == "\"C:\\$folder\\Uninstall.exe\"" ]] || fail "UninstallString is '$(value UninstallString)'"
[[ $(value QuietUninstallString) == "\"C:\\$folder\\Uninstall.exe\" /S" ]] ||
  fail "QuietUninstallString is '$(value QuietUninstallString)'"
size=$(value EstimatedSize)
[[ $size == 0x* ]] || fail "the uninstall entry's EstimatedSize is '$size'"
bytes=$(cat "$drive_c/$folder"/* | wc -c)
((size == bytes / 1024 || size == (bytes + 1023) / 1024)) ||
  fail "EstimatedSize is $((size)) KiB for $bytes bytes"

# The installed program converts a file beside itself, silently.
cp "$samples/memo.txt" "$drive_c/$folder/memo.txt"
MARBROOK_NO_MESSAGE_BOXES=1 "$run" "C:\\$folder\\marbrook.exe" "C:\\$folder\\memo.txt" ||
  fail "the installed program: status $?"
expected=$(cat "$samples/memo.expected.html")
[[ $(cat "$drive_c/$folder/memo.html") == "$expected" ]] || fail "the installed program's page differs"

# While Marbrook runs from the installation (its program one byte longer than
# the installer's, so that a replaced file would show), a silent upgrade and
# a silent uninstall each end with a status that is not 0 and change nothing.
# The window needs a display (tools/windows-display gives one).
if [[ -n ${DISPLAY:-} ]]; then
  printf x >>"$drive_c/$folder/marbrook.exe"
  installation() {
    (cd "$drive_c" && find "$folder" "$menu" -type f -exec md5sum {} + | sort)
    value DisplayVersion
    send_to
  }
  before=$(installation)
  (cd "$drive_c/$folder" && exec "$run" "C:\\$folder\\marbrook.exe") </dev/null >/dev/null 2>&1 &
  program=$!
  for _ in $(seq 150); do
    xdotool search --name '^Marbrook for Windows9x$' >/dev/null 2>&1 && break
    sleep 0.1
  done
  if timeout 120 "$run" "$work/$package.exe" /S "/D=C:\\$folder"; then fail "a silent upgrade while Marbrook runs: status 0"; fi
  [[ $(installation) == "$before" ]] || fail "a silent upgrade while Marbrook runs changed: $(diff <(echo "$before") <(installation))"
  if "$run" "C:\\$folder\\Uninstall.exe" /S "_?=C:\\$folder"; then fail "a silent uninstall while Marbrook runs: status 0"; fi
  [[ $(installation) == "$before" ]] || fail "a silent uninstall while Marbrook runs changed: $(diff <(echo "$before") <(installation))"
  # As a user runs it, with no _?=: it waits, and fails as the installer does.
  if "$run" "C:\\$folder\\Uninstall.exe" /S; then fail "Uninstall.exe /S while Marbrook runs: status 0"; fi
  sleep 2
  [[ $(installation) == "$before" ]] || fail "Uninstall.exe /S while Marbrook runs changed: $(diff <(echo "$before") <(installation))"
  kill "$program"
  wait "$program" || true
else
  echo "no display: the upgrade while Marbrook runs is not tried" >&2
fi

# An upgrade in place replaces the installation and keeps the user's files.
install "$folder"
check_installed "$folder"
# Not the one a byte longer: each strip gives the program another time stamp.
[[ $(stat -c %s "$drive_c/$folder/marbrook.exe") == $(stat -c %s "$work/zip/$package/marbrook.exe") ]] ||
  fail "the upgrade left the old program"
[[ -f $drive_c/$folder/memo.html ]] || fail "the upgrade in place removed the user's page"
rm "$drive_c/$folder/memo.txt" "$drive_c/$folder/memo.html"

# An upgrade into another folder removes the old installation, folder and all.
install "$other"
check_installed "$other"
[[ ! -e $drive_c/$folder ]] || fail "left in the old folder: $(ls "$drive_c/$folder")"
[[ $(value InstallLocation) == "C:\\$other" ]] || fail "the uninstall entry is not the new installation's"

# As a user runs it: it ends once all is removed but its own file, which a
# copy of it in %TEMP% removes, and the folder, once it has ended.
"$run" "C:\\$other\\Uninstall.exe" /S || fail "silent uninstall: status $?"
[[ ! -e $drive_c/$other/marbrook.exe ]] || fail "Uninstall.exe /S ended before the uninstall"
for _ in $(seq 100); do
  [[ -e $drive_c/$other ]] || break
  sleep 0.2
done
[[ ! -e $drive_c/$other ]] || fail "left after uninstalling: $(ls "$drive_c/$other")"
[[ ! -e $menu ]] || fail "the Start-menu entry stays"
[[ -z $(send_to) ]] || fail "a Send To shortcut stays"
# No key of its own stays behind, not even an empty one.
for k in "$key" "HKLM\\$vendor_key" "HKCU\\$vendor_key"; do
  if "$run" reg query "$k" >/dev/null 2>&1; then fail "the registry key $k stays"; fi
done
echo "installed, converted, upgraded and uninstalled"
