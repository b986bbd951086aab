#!/usr/bin/env bash
# Checks that ELF binaries are hardened as Debian builds its packages: position
# independent, every relocation bound at load time and then read-only, no
# executable stack, the stack protector in, the C library's fortified
# functions called, and the entries reached through a pointer (an
# executable's main, a module's exported functions) marked as branch targets
# for Intel CET.
#   hardening_test.sh [--fortified] FILE...
# --fortified: built with _FORTIFY_SOURCE (an optimised build, no sanitizer).
set -euo pipefail
fortified=false
if [[ ${1-} == --fortified ]]; then fortified=true; shift; fi
((${#@})) || { echo "usage: hardening_test.sh [--fortified] FILE..." >&2; exit 2; }

failures=0
fail() { echo "FAIL: $file: $*" >&2; failures=$((failures + 1)); }
fortified_calls=0

for file in "$@"; do
  [[ -f $file ]] || { fail "missing"; continue; }
  header=$(readelf -hW "$file")
  segments=$(readelf -lW "$file")
  dynamic=$(readelf -dW "$file")
  symbols=$(readelf --dyn-syms -W "$file")

  grep -Eq 'Type:[[:space:]]+DYN' <<<"$header" || fail "not position independent (ELF type is not DYN)"
  grep -q GNU_RELRO <<<"$segments" || fail "no GNU_RELRO segment"
  grep -q '(FLAGS_1).*NOW' <<<"$dynamic" || fail "no BIND_NOW: relocations are bound lazily"
  grep GNU_STACK <<<"$segments" | grep -Eq '[[:space:]]RW[[:space:]]' || fail "the stack is executable"

  imports=$(awk '$7 == "UND" && $4 == "FUNC" { sub(/@.*/, "", $8); print $8 }' <<<"$symbols")
  grep -qx __stack_chk_fail <<<"$imports" || fail "no stack protector (__stack_chk_fail not called)"
  if $fortified; then
    # Fortified, glibc checks every call of these, whatever it knows of the
    # sizes: one called directly was built without.
    plain=$(grep -Ex '(v?(f|s|sn|d|as)?printf)' <<<"$imports" | paste -sd ' ') || true
    [[ -z $plain ]] || fail "not fortified: calls $plain"
    calls=$(grep -vx __stack_chk_fail <<<"$imports" | grep -Ec '^__[a-z0-9_]+_chk$') || true
    fortified_calls=$((fortified_calls + calls))
  fi

  if grep -q '(FLAGS_1).*PIE' <<<"$dynamic"; then
    entries=(main)
  else
    mapfile -t entries < <(awk '$7 != "UND" && $4 == "FUNC" && $5 == "GLOBAL" { sub(/@.*/, "", $8); print $8 }' <<<"$symbols")
    ((${#entries[@]})) || fail "a shared object that exports no function"
  fi
  # The first instruction of every function, by name.
  firsts=$(objdump -d --no-show-raw-insn "$file" | awk '/^[0-9a-f]+ <.*>:$/ { name = substr($2, 2, length($2) - 3); getline; print name, $2 }')
  for entry in "${entries[@]}"; do
    grep -qx "$entry endbr64" <<<"$firsts" || fail "$entry does not begin with endbr64 (no -fcf-protection)"
  done
done
# A binary whose calls all fill memory of a size known only at run time has
# nothing to fortify (the Qt module), so the fortified calls are asked of the
# binaries together.
if $fortified && ((fortified_calls == 0)); then
  file=$* fail "no fortified function (__*_chk) called"
fi
((failures == 0)) || exit 1
echo "OK: $*"
