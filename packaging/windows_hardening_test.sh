#!/usr/bin/env bash
# Checks that the Windows program is hardened: loaded at a random address,
# above 4 GB too (ASLR, high-entropy ASLR, with the relocations that this
# needs), no code run from data (DEP), and the stack protector and the
# fortified functions linked in from libssp, statically. Reads the program as
# built, with its symbols.
#   windows_hardening_test.sh OBJDUMP PROGRAM
set -euo pipefail
(($# == 2)) || { echo "usage: windows_hardening_test.sh OBJDUMP PROGRAM" >&2; exit 2; }
objdump=$1 program=$2
failures=0
fail() { echo "FAIL: $program: $*" >&2; failures=$((failures + 1)); }

headers=$("$objdump" -p "$program")
# objdump names each bit of DllCharacteristics on a line of its own under it.
characteristics=$(awk '/^DllCharacteristics/ { on = 1; next } on && /^\t+[A-Z_]+$/ { print $1; next } { on = 0 }' <<<"$headers")
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
  grep -qx "$flag" <<<"$characteristics" || fail "DllCharacteristics lacks $flag"
done
# Without base relocations the loader cannot move the image, whatever it says.
"$objdump" -h "$program" | grep -q '[[:space:]]\.reloc[[:space:]]' || fail "no .reloc section"

# Static: no DLL of the compiler's (libssp-0.dll among them) beside the program.
while read -r dll; do
  if [[ ${dll,,} =~ ^lib(ssp|stdc\+\+|gcc|winpthread) ]]; then fail "needs $dll"; fi
done < <(awk '/DLL Name:/ { print $3 }' <<<"$headers")

symbols=$("$objdump" -t "$program" | awk '{ print $NF }')
grep -qx __stack_chk_fail <<<"$symbols" || fail "no stack protector (__stack_chk_fail not linked in)"
grep -Eq '^__(memcpy|memmove|memset|mempcpy|strcpy|strcat|strncpy|strncat|[a-z]*printf)_chk$' <<<"$symbols" ||
  fail "no fortified function (__*_chk) linked in"

((failures == 0)) || exit 1
echo "OK: $program"
