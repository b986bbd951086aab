#!/usr/bin/env bash
# Installs the build into a staging prefix, moves the stage (the tree must
# not depend on where it lies), then checks its files, its desktop entry and
# the program in it.
#   install_test.sh CMAKE BUILD_DIR BINDIR LIBDIR DATADIR MANDIR APP_ID
set -euo pipefail
cmake=$1 build=$2 bindir=$3 libdir=$4 datadir=$5 mandir=$6 app_id=$7
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$cmake" --install "$build" --prefix "$tmp/stage" >/dev/null
mv "$tmp/stage" "$tmp/moved"
stage=$tmp/moved
cd "$stage"

icons=$datadir/icons/hicolor
expected=$(sort <<END
$bindir/marbrook
$libdir/marbrook/marbrook
$libdir/marbrook/marbrook-gui.so
$libdir/marbrook/marbrook.TXT
$datadir/applications/$app_id.desktop
$datadir/metainfo/$app_id.metainfo.xml
$datadir/doc/marbrook/copyright
$datadir/doc/marbrook/changelog.gz
$icons/scalable/apps/$app_id.svg
$icons/16x16/apps/$app_id.png
$icons/32x32/apps/$app_id.png
$icons/48x48/apps/$app_id.png
$mandir/man1/marbrook.1.gz
$mandir/ja/man1/marbrook.1.gz
END
)
actual=$(find . ! -type d | sed 's|^\./||' | sort)
[[ $actual == "$expected" ]] || fail "staged files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"

[[ -L $bindir/marbrook && $(readlink "$bindir/marbrook") != /* ]] ||
  fail "$bindir/marbrook is not a relative symbolic link"

# The menu shows the window's own picture at each size.
source_icons=$here/../ui/icons
cmp "$source_icons/marbrook.svg" "$icons/scalable/apps/$app_id.svg"
for size in 16 32 48; do
  cmp "$source_icons/marbrook-$size.png" "$icons/${size}x${size}/apps/$app_id.png"
done

entry=$datadir/applications/$app_id.desktop
report=$(desktop-file-validate "$entry" 2>&1) && [[ -z $report ]] ||
  fail "desktop-file-validate: $entry"$'\n'"$report"
icon=$(sed -n 's/^Icon=//p' "$entry")
[[ -f $icons/scalable/apps/$icon.svg ]] || fail "the entry's icon $icon is not installed"
[[ $(sed -n 's/^Exec=//p' "$entry") == "marbrook %F" ]] || fail "the entry does not run marbrook %F"

# A software centre lists it from its metainfo, which launches the entry above.
metainfo=$datadir/metainfo/$app_id.metainfo.xml
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) && ! grep -q '^[EW]:' <<<"$report" ||
  fail "appstreamcli validate: $metainfo"$'\n'"$report"
launched=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[[ -f $datadir/applications/$launched ]] || fail "the metainfo launches $launched, which is not installed"

# The manual pages, English and Japanese, tell the version and the options.
for page in "$mandir/man1/marbrook.1.gz" "$mandir/ja/man1/marbrook.1.gz"; do
  text=$(zcat "$page")
  for fact in 'marbrook [0-9]' '\\-\\-help' '\\-\\-version' '\\-\\-output' '\\-\\-title' '^\.B 2$' \
    '入力ファイルが存在しません.'; do
    grep -q -- "$fact" <<<"$text" || fail "$page does not say $fact"
  done
  command -v man >/dev/null || fail "man is missing (man-db, which tools/setup installs): $page cannot be shown"
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null) || fail "man cannot show $page"
  grep -q "marbrook [0-9]" <<<"$rendered" || fail "$page shows no version"
done

"$here/check_program.sh" "$stage/$bindir/marbrook"
