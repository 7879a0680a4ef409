#!/usr/bin/env bash
# Start-up time: launch to window on screen, Corvane against a bare Qt 6
# program, alternating, on a private Xvfb server. Prints both medians and
# their ratio.
#   bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-30}
display=:$((150 + RANDOM % 100))

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

measure() { "$build/bench/app/time_to_window" "$@"; }
# One untimed launch each so that both start from a warm file cache.
measure "$build/corvane" >/dev/null
measure "$build/bench/app/bare_qt" >/dev/null

corvane=()
bare=()
for _ in $(seq "$runs"); do
    corvane+=("$(measure "$build/corvane")")
    bare+=("$(measure "$build/bench/app/bare_qt")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
c=$(median "${corvane[@]}")
b=$(median "${bare[@]}")
echo "runs: $runs each, alternating"
echo "corvane median: $c ms"
echo "bare Qt median: $b ms"
awk -v c="$c" -v b="$b" 'BEGIN {printf "ratio: %.3f\n", c / b}'
