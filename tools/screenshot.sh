#!/usr/bin/env bash
# Takes docs/screenshot.png: the real program on a private Xvfb server, with
# SDL's dummy audio driver standing in for a sound card, driven as a user
# would: load a recording through the file dialog, play, capture three
# moments with tags and notes, pause.
# Needs: xvfb, x11-utils, xdotool, imagemagick (apt-get install them).
# Usage: tools/screenshot.sh [path/to/corvane] [out.png]
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/corvane}")
out=${2:-docs/screenshot.png}
display=:$((90 + RANDOM % 100))
work=$(mktemp -d)

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
xvfb=$!
trap 'kill ${corvane:-} $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Three minutes of silence as an 8 kHz, 8-bit mono WAV.
recording="$work/interview-2026-03-14.wav"
bytes=$((8000 * 180))
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 24 & 255)))"; }
{
    printf 'RIFF'; le32 $((36 + bytes)); printf 'WAVEfmt '; le32 16
    printf '\x01\x00\x01\x00'; le32 8000; le32 8000; printf '\x01\x00\x08\x00'
    printf 'data'; le32 $bytes
    head -c $bytes /dev/zero | tr '\0' '\200'
} >"$recording"

SDL_AUDIODRIVER=dummy "$program" 2>/dev/null &
corvane=$!
window=
for _ in $(seq 100); do
    window=$(xdotool search --name '^Corvane — Tk$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no window appeared" >&2; exit 1; }
sleep 0.5

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.2; }
capture() { # tag note
    click 120 94; xdotool type --delay 10 "$1"
    click 455 94; xdotool type --delay 10 "$2"
    click 718 94
}
click 769 20                      # Load Audio
sleep 1.5
xdotool type --delay 10 "$recording"
sleep 0.3
xdotool key Return
sleep 1
click 50 57                       # Play
sleep 2.5
capture "intro" "interviewer gives date and place"
sleep 3
capture "voice" "second speaker joins, faint"
sleep 3
capture "knock" "door, twice — check the transcript"
sleep 1.5
click 134 57                      # Pause
sleep 0.5
import -window "$window" "$out"
echo "wrote $out"
