#!/usr/bin/env bash
# Makes the audio fixtures in tests/fixtures: about one second of a 440 Hz
# tone as WAV, MP3 and OGG, mono at 8 kHz so that each is a few kilobytes,
# and a text file named like an MP3 that no decoder accepts.
# Needs: sox with libsox-fmt-all. SoX's -R makes reruns byte for byte the same.
set -euo pipefail
cd "$(dirname "$0")/../tests/fixtures"

tone=(synth 1.0 sine 440 vol 0.5)
sox -R -n -r 8000 -c 1 -e unsigned-integer -b 8 tone.wav "${tone[@]}"
sox -R -n -r 8000 -c 1 -C 8 tone.mp3 "${tone[@]}"
sox -R -n -r 8000 -c 1 -C 0 tone.ogg "${tone[@]}"
printf 'This is not audio, only text named like an MP3.\n' >not_audio.mp3
ls -l tone.wav tone.mp3 tone.ogg not_audio.mp3
