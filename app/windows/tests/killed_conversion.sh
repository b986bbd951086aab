#!/usr/bin/env bash
# A conversion killed with SIGKILL under Wine, in the middle of a large file,
# leaves no temporary (~mb*.tmp) and the old page as it was: the system
# deletes the temporary with the process's last handle to it. Then a whole
# conversion leaves the page alone.
#
# killed_conversion.sh WINE_RUN PROGRAM.exe WORK_DIR
set -euo pipefail
wine_run=$1 program=$2 work=$3

fail() {
  echo "killed_conversion: $*" >&2
  exit 1
}
temporaries() { find "$work" -maxdepth 1 -name '~mb*.tmp' | wc -l; }

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
trap 'rm -rf "$work"' EXIT
# 200 MB: a page of about 350 MB, long enough under Wine to be caught.
head -c 200000000 < <(yes 'ｶﾞｷﾞ <a> & http://example.com/x テキスト text text text') >"$work/big.txt"
echo "old page" >"$work/big.html"

# wine-run ends in exec: the process started is the Windows program's.
MARBROOK_NO_MESSAGE_BOXES=1 "$wine_run" "$program" "Z:${work//\//\\}\\big.txt" </dev/null >/dev/null 2>&1 &
pid=$!
caught=
for _ in $(seq 600); do
  if (($(temporaries) > 0)) && (($(find "$work" -maxdepth 1 -name '~mb*.tmp' -size +10M | wc -l) > 0)); then
    caught=yes
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.02
done
[[ -n $caught ]] || fail "the conversion ended before it could be killed"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true

# Wine's server closes the dead process's handles a moment later.
for _ in $(seq 100); do
  (($(temporaries) == 0)) && break
  sleep 0.1
done
(($(temporaries) == 0)) || fail "a temporary is left: $(ls -la "$work")"
[[ $(cat "$work/big.html") == "old page" ]] || fail "the old page changed"

MARBROOK_NO_MESSAGE_BOXES=1 "$wine_run" "$program" "Z:${work//\//\\}\\big.txt" </dev/null >/dev/null 2>&1 ||
  fail "the whole conversion failed"
[[ $(ls -A "$work" | sort | tr '\n' ' ') == "big.html big.txt " ]] || fail "left behind: $(ls -A "$work")"
(($(stat -c %s "$work/big.html") > 200000000)) || fail "the page is too short"
