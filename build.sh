#!/usr/bin/env bash
# Corvane's one-step set-up on Debian or Ubuntu: installs what is missing,
# builds under build/, then
#   ./build.sh run     starts Corvane
#   ./build.sh test    runs the whole test suite headless
#   ./build.sh bench   runs the benchmarks
set -euo pipefail
cd "$(dirname "$0")"

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libsdl2-dev libsdl2-mixer-dev
    fonts-dejavu-core
)
test_packages=(libbenchmark-dev libx11-dev xvfb xauth x11-utils desktop-file-utils appstream dpkg-dev file)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# build DIR [CMAKE OPTIONS...]
build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir"
}

case "${1:-}" in
run)
    install_missing "${packages[@]}"
    build build -DBUILD_TESTING=OFF -DCORVANE_BENCHMARKS=OFF
    exec build/corvane
    ;;
test)
    # The whole suite twice: as built for use, then under AddressSanitizer
    # and UndefinedBehaviorSanitizer.
    install_missing "${packages[@]}" "${test_packages[@]}"
    export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
    build build -DBUILD_TESTING=ON -DCORVANE_BENCHMARKS=ON
    ctest --test-dir build --output-on-failure
    build build-sanitize -DBUILD_TESTING=ON -DCORVANE_BENCHMARKS=OFF -DCORVANE_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
        LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-sanitize --output-on-failure --label-exclude packaging
    ;;
bench)
    install_missing "${packages[@]}" "${test_packages[@]}"
    build build -DBUILD_TESTING=ON -DCORVANE_BENCHMARKS=ON
    cmake --build build --target bench
    ;;
*)
    echo "usage: $0 run|test|bench" >&2
    exit 2
    ;;
esac
