#!/usr/bin/env bash
# Runs every benchmark program given, one after the other, and fails at the
# end if any of them failed (a program fails when a budget is exceeded).
set -uo pipefail
status=0
for bench in "$@"; do
    echo "== $(basename "$bench")"
    "$bench" || status=1
done
exit $status
