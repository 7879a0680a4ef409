#!/usr/bin/env bash
# Takes docs/screenshot.png: the real window on a private Xvfb server, with
# SDL's dummy audio driver standing in for a sound card.
# Needs: xvfb, x11-utils, imagemagick, xdotool (apt-get install them).
# Usage: tools/screenshot.sh [path/to/corvane] [out.png]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/corvane}
out=${2:-docs/screenshot.png}
display=:$((90 + RANDOM % 100))

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
xvfb=$!
trap 'kill $corvane $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

DISPLAY=$display SDL_AUDIODRIVER=dummy "$program" &
corvane=$!
window=
for _ in $(seq 100); do
    window=$(DISPLAY=$display xdotool search --name '^Corvane' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no window appeared" >&2; exit 1; }
sleep 1
DISPLAY=$display import -window "$window" "$out"
echo "wrote $out"
