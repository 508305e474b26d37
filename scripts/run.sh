#!/usr/bin/env bash
# Builds Dotrun (the game alone, no tests or benchmarks) in build/ and starts
# it from there, where map.dat lies beside the program.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
build_tree "$ROOT/build" -DCMAKE_BUILD_TYPE=Release -DDOTRUN_TESTS=OFF -DDOTRUN_BENCH=OFF

# --help, --version and --check-maze open no window.
needs_display=1
for arg in "$@"; do
    case "$arg" in --help | --version | --check-maze) needs_display=0 ;; esac
done
if [ "$needs_display" = 1 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Dotrun is built ($ROOT/build/bin/dotrun), but there is no display to show it on: run this from a graphical desktop session." >&2
    exit 1
fi
exec "$ROOT/build/bin/dotrun" "$@"
