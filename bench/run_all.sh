#!/usr/bin/env bash
# Runs every benchmark program given, one after the other.
set -euo pipefail
for bench in "$@"; do
    echo "== $(basename "$bench")"
    "$bench"
done
