#!/usr/bin/env bash
# Checks text files shipped for Windows against their UTF-8, LF sources: each
# is valid code page 932, every line ends in CR LF, and it decodes back to its
# source's text.
#   windows_text_test.sh SHIPPED SOURCE [SHIPPED SOURCE]...
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
while (($#)); do
  shipped=$1 source=$2
  shift 2
  [[ -s $shipped ]] || fail "$shipped is missing or empty"
  # Every line of grep's (split at LF) ends in CR, the last one included.
  if LC_ALL=C grep -q $'[^\r]$\|^$' "$shipped" || [[ $(tail -c 2 "$shipped" | od -An -c | tr -d ' ') != '\r\n' ]]; then
    fail "$shipped has a line end other than CR LF"
  fi
  text=$(mktemp)
  iconv -f CP932 -t UTF-8 "$shipped" >"$text" || { rm -f "$text"; fail "$shipped is not valid code page 932"; }
  # CR LF back to LF; a CR left over stood alone.
  if sed -i 's/\r$//' "$text" && ! LC_ALL=C grep -q $'\r' "$text" && cmp -s "$text" "$source"; then
    rm -f "$text"
  else
    rm -f "$text"
    fail "$shipped does not decode to the text of $source"
  fi
  echo "OK: $shipped"
done
