#!/usr/bin/env bash
# Builds Dotrun and runs every test: the style check, the unit and widget
# tests on the offscreen platform, the real-window and installed-game tests
# under Xvfb, the Debian package built and checked, then the whole suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and a short
# run of the fuzz targets (clang, libFuzzer). Warnings are errors here.
#
#   DOTRUN_SANITIZE=0   skip the sanitizer pass
#   DOTRUN_FUZZ=0       skip the fuzz run
#   DOTRUN_FUZZ_SECONDS=N  seconds per fuzz target (default 60)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev xvfb xauth xdotool openbox x11-utils imagemagick \
    clang libclang-rt-14-dev clang-format git python3 desktop-file-utils appstream dpkg-dev file lintian

log "style check (clang-format)"
(cd "$ROOT" && git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror)

log "build (release with debug info)"
build_tree "$ROOT/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOTRUN_WERROR=ON
log "tests"
(cd "$ROOT/build-test" && ctest --output-on-failure -j "$JOBS")

log "Debian package"
(
    cd "$ROOT/build-test"
    rm -f dotrun_*.deb
    cpack -G DEB >/dev/null
    deb="$(ls dotrun_*.deb)"
    dpkg-deb -I "$deb"
    dpkg-deb -c "$deb"
    for f in ./usr/bin/dotrun ./usr/share/dotrun/map.dat ./usr/share/applications/org.dotrun.Dotrun.desktop \
        ./usr/share/metainfo/org.dotrun.Dotrun.metainfo.xml ./usr/share/man/man6/dotrun.6.gz \
        ./usr/share/icons/hicolor/256x256/apps/dotrun.png ./usr/share/doc/dotrun/copyright; do
        dpkg-deb -c "$deb" | awk '{print $6}' | grep -qx "$f" || { echo "the package lacks $f" >&2; exit 1; }
    done
    dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || { echo "the package does not depend on Qt Widgets" >&2; exit 1; }
    # Errors fail the run; warnings are printed.
    status=0
    report="$(lintian --fail-on error "$deb" 2>&1)" || status=$?
    grep -v 'running with root privileges' <<<"$report" || true
    [ "$status" -eq 0 ] || { echo "lintian reports errors" >&2; exit 1; }
)

if [ "${DOTRUN_SANITIZE:-1}" != 0 ]; then
    log "build with AddressSanitizer and UndefinedBehaviorSanitizer"
    build_tree "$ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DDOTRUN_SANITIZE=ON -DDOTRUN_BENCH=OFF -DDOTRUN_WERROR=ON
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
