#!/usr/bin/env bash
# Runs every benchmark program given, from the folder they were built in.
set -euo pipefail
dir=$1
shift
for bench in "$@"; do
    echo "== $bench"
    "$dir/$bench"
done
