#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks what it holds and
# what it asks for.
#   tests/package_check.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
deb=$(ls "$out"/corvane_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
status=0
for need in libqt6widgets6 libsdl2-mixer-2.0-0 qt6-qpa-plugins; do
    grep -q "$need" <<<"$depends" || { echo "Depends lacks $need: $depends"; status=1; }
done
for path in ./usr/bin/corvane ./usr/libexec/corvane/corvane-audio \
    ./usr/share/applications/org.corvane.Corvane.desktop \
    ./usr/share/metainfo/org.corvane.Corvane.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/org.corvane.Corvane.svg; do
    grep -qxF "$path" <<<"$files" || { echo "package lacks $path"; status=1; }
done
[ $status -eq 0 ] && echo "package ok: $(basename "$deb")"
exit $status
