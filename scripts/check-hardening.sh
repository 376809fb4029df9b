#!/usr/bin/env bash
# Checks that each program given was built with the flags a distribution hardens with:
# position-independent (PIE), full RELRO with immediate binding (BIND_NOW), the stack
# protector (it imports __stack_chk_fail) and _FORTIFY_SOURCE (it imports *_chk functions).
# Exit status 1, naming the program and what it lacks, when one of them is missing.
set -euo pipefail
status=0
for program in "$@"; do
  problems=()
  header=$(readelf -h "$program")
  dynamic=$(readelf -d "$program")
  segments=$(readelf -l -W "$program")
  symbols=$(readelf --dyn-syms -W "$program")
  grep -Eq 'Type:[[:space:]]+DYN' <<<"$header" || problems+=("not position-independent (PIE)")
  grep -q 'GNU_RELRO' <<<"$segments" || problems+=("no RELRO segment")
  grep -Eq '\(BIND_NOW\)|\(FLAGS\).*\bNOW\b|\(FLAGS_1\).*\bNOW\b' <<<"$dynamic" || problems+=("no BIND_NOW")
  grep -q '__stack_chk_fail' <<<"$symbols" || problems+=("no stack protector (__stack_chk_fail)")
  grep -Eq '__[a-z0-9_]+_chk(@|[[:space:]]|$)' <<<"$symbols" || problems+=("no fortified functions (*_chk)")
  if ((${#problems[@]} > 0)); then
    for problem in "${problems[@]}"; do echo "$program: $problem"; done
    status=1
  else
    echo "$program: PIE, RELRO, BIND_NOW, stack protector, fortified functions"
  fi
done
exit "$status"
