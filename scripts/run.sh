#!/usr/bin/env bash
# Builds Dotrun (the game alone, no tests or benchmarks) in build/ and starts
# it from there, where map.dat lies beside the program.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
build_tree "$ROOT/build" -DCMAKE_BUILD_TYPE=Release -DDOTRUN_TESTS=OFF -DDOTRUN_BENCH=OFF

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Dotrun is built ($ROOT/build/bin/dotrun), but there is no display to show it on: run this from a graphical desktop session." >&2
    exit 1
fi
exec "$ROOT/build/bin/dotrun" "$@"
