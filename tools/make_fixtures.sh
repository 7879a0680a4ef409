#!/usr/bin/env bash
# Makes the audio fixtures in tests/fixtures:
# - about one second of a 440 Hz tone as WAV, MP3 and OGG, mono at 8 kHz so
#   that each is a few kilobytes (needs sox with libsox-fmt-all; SoX's -R
#   makes reruns byte for byte the same);
# - a text file named like an MP3 that no decoder accepts;
# - two damaged WAVs whose headers bring a decoder down: one says it has no
#   channels, one a sample rate of 1 Hz over 4000 frames.
set -euo pipefail
cd "$(dirname "$0")/../tests/fixtures"

tone=(synth 1.0 sine 440 vol 0.5)
sox -R -n -r 8000 -c 1 -e unsigned-integer -b 8 tone.wav "${tone[@]}"
sox -R -n -r 8000 -c 1 -C 8 tone.mp3 "${tone[@]}"
sox -R -n -r 8000 -c 1 -C 0 tone.ogg "${tone[@]}"
printf 'This is not audio, only text named like an MP3.\n' >not_audio.mp3

le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16)); }
# pcm_wav CHANNELS RATE BITS DATA_BYTES: a PCM WAV of silence
pcm_wav() {
    local channels=$1 rate=$2 bits=$3 bytes=$4
    local block=$(((channels > 0 ? channels : 1) * bits / 8))
    printf 'RIFF'; le32 $((36 + bytes)); printf 'WAVEfmt '; le32 16
    le16 1; le16 "$channels"; le32 "$rate"; le32 $((rate * block)); le16 "$block"; le16 "$bits"
    printf 'data'; le32 "$bytes"
    head -c "$bytes" /dev/zero | tr '\0' '\200'
}
pcm_wav 0 8000 16 2000 >zero_channels.wav
pcm_wav 1 1 8 4000 >one_hertz.wav
ls -l tone.wav tone.mp3 tone.ogg not_audio.mp3 zero_channels.wav one_hertz.wav
