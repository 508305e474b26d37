#!/usr/bin/env bash
# Builds Dotrun and runs every test: the unit and widget tests on the
# offscreen platform, the real-window tests under Xvfb, then the whole suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and a short
# run of the fuzz targets (clang, libFuzzer).
#
#   DOTRUN_SANITIZE=0   skip the sanitizer pass
#   DOTRUN_FUZZ=0       skip the fuzz run
#   DOTRUN_FUZZ_SECONDS=N  seconds per fuzz target (default 60)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev xvfb xauth xdotool openbox x11-utils imagemagick \
    clang libclang-rt-14-dev

log "build (release with debug info)"
build_tree "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
log "tests"
(cd "$ROOT/build" && ctest --output-on-failure -j "$JOBS")

if [ "${DOTRUN_SANITIZE:-1}" != 0 ]; then
    log "build with AddressSanitizer and UndefinedBehaviorSanitizer"
    build_tree "$ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DDOTRUN_SANITIZE=ON -DDOTRUN_BENCH=OFF
    log "tests under the sanitizers"
    (cd "$ROOT/build-asan" &&
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        LSAN_OPTIONS="suppressions=$ROOT/tests/hardening/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
            ctest --output-on-failure -j "$JOBS")
fi

if [ "${DOTRUN_FUZZ:-1}" != 0 ]; then
    "$ROOT/fuzz/run.sh" "${DOTRUN_FUZZ_SECONDS:-60}"
fi
log "all tests passed"
