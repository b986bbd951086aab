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

# The instruction at ADDRESS (hexadecimal) of $file.
instruction_at() {
  objdump -d --no-show-raw-insn --start-address=$((16#$1)) --stop-address=$((16#$1 + 16)) "$file" |
    awk '/^ *[0-9a-f]+:\t/ { sub(/^ *[0-9a-f]+:\t/, ""); sub(/ +$/, ""); print; exit }'
}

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
  table=$(readelf -sW "$file")
  for entry in "${entries[@]}"; do
    address=$(awk -v s="$entry" '$8 == s && $4 == "FUNC" && $7 != "UND" { print $2; exit }' <<<"$table")
    [[ -n $address ]] || { fail "no symbol $entry"; continue; }
    first=$(instruction_at "$address")
    # UBSan's check of calls through a pointer (clang's -fsanitize=function)
    # puts the function's signature in front of its code, and a jump over it.
    if [[ $first =~ ^jmp\ .*\<$entry\+0x8\>$ ]]; then
      first=$(instruction_at "$(printf %x $((16#$address + 8)))")
    fi
    [[ $first == endbr64 ]] || fail "$entry does not begin with endbr64 (no -fcf-protection)"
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
