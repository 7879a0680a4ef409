#!/usr/bin/env bash
# Start-up time: launch to window on screen, on a private Xvfb server, for
# three programs run in turn: Corvane, a bare Qt 6 window (bare_qt), and the
# same bare window opening SDL2_mixer first as Corvane must (bare_qt_audio).
# Prints each median and the ratios between them.
#   bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-30}
display=:$((150 + RANDOM % 100))

runtime=$(mktemp -d)
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$runtime"' EXIT
# A session's runtime folder, as a desktop gives; without one Qt warns on
# every launch.
export DISPLAY=$display SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$runtime
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

programs=("$build/corvane" "$build/bench/app/bare_qt" "$build/bench/app/bare_qt_audio")
measure() { "$build/bench/app/time_to_window" "$1"; }
# One untimed launch each so that all start from a warm file cache.
for program in "${programs[@]}"; do measure "$program" >/dev/null; done

declare -A times
for _ in $(seq "$runs"); do
    for program in "${programs[@]}"; do
        times[$program]+="$(measure "$program") "
    done
done
median() { printf '%s\n' $1 | sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
corvane=$(median "${times[${programs[0]}]}")
bare=$(median "${times[${programs[1]}]}")
audio=$(median "${times[${programs[2]}]}")
echo "runs: $runs each, in turn"
echo "corvane median:              $corvane ms"
echo "bare Qt median:              $bare ms"
echo "bare Qt + SDL2_mixer median: $audio ms"
awk -v c="$corvane" -v b="$bare" -v a="$audio" 'BEGIN {
    printf "ratio corvane / bare:        %.3f\n", c / b
    printf "ratio bare+audio / bare:     %.3f\n", a / b
    printf "ratio corvane / bare+audio:  %.3f\n", c / a
}'
