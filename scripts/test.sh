#!/usr/bin/env bash
# Builds Dotrun and runs every test: the style check, the unit and widget
# tests on the offscreen platform, the real-window and installed-game tests
# under Xvfb (as an ordinary user when root runs this), the Debian packages
# built twice and checked, the README's set-up on a fresh Debian 12 root (as
# root only), then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of the fuzz targets (clang,
# libFuzzer). Warnings are errors here. Every process runs in a UTF-8 locale
# (scripts/common.sh), whatever the caller's.
#
#   DOTRUN_FRESH_ROOT=0 skip the fresh root (tests/fresh/fresh_root.sh)
#   DOTRUN_SANITIZE=0   skip the sanitizer pass
#   DOTRUN_FUZZ=0       skip the fuzz run
#   DOTRUN_FUZZ_SECONDS=N  seconds per fuzz target (default 60)
#
# Every failed test's output is printed in full and kept, one file a test,
# in build-test/failed-tests/PASS/ (PASS: tests, user, asan), with the
# screenshots and logs the test kept itself. At the end /tmp must hold
# nothing that was not there at the start.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# What /tmp holds, less the X servers' own folders and the lock files of
# running servers (this run's are gone once they end).
tmp_entries() {
    find /tmp -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null |
        grep -vxE '\.(X11|ICE|XIM|font|Test)-unix|\.X[0-9]+-lock' | LC_ALL=C sort || true
}
TMP_BEFORE="$(tmp_entries)"
check_tmp() {
    local left
    left="$(LC_ALL=C comm -13 <(printf '%s\n' "$TMP_BEFORE") <(tmp_entries) | sed '/^$/d')"
    if [ -n "$left" ]; then
        echo "the run left in /tmp:" >&2
        (cd /tmp && ls -ld $left) >&2
        exit 1
    fi
    echo "/tmp holds nothing new"
}

FAILED_DIR="$ROOT/build-test/failed-tests"
# keep_failed BUILD_DIR PASS: the output of each test that failed in the
# last ctest run in BUILD_DIR, from CTest's log, into FAILED_DIR/PASS/NAME.log,
# with the *-failed folders that the tests kept.
keep_failed() {
    local dir=$1 kept="$FAILED_DIR/$2"
    local log="$dir/Testing/Temporary/LastTest.log" list="$dir/Testing/Temporary/LastTestsFailed.log"
    rm -rf "$kept"
    mkdir -p "$kept"
    if [ -f "$log" ] && [ -f "$list" ]; then
        local name
        while IFS= read -r name; do
            name="${name#*:}"
            awk -v name="$name" '
                $0 ~ /^[0-9]+\/[0-9]+ Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); on = ($0 == name); if (on) print "Testing: " name; next }
                on { print }
                on && $0 == "\"" name "\" end time:" { on = 0 }
                on && index($0, "\"" name "\" end time:") == 1 { on = 0 }' "$log" >"$kept/$name.log"
        done <"$list"
        cp "$list" "$kept/failed.txt"
    fi
    find "$dir" -maxdepth 4 -type d -name '*-failed' -exec cp -r {} "$kept/" \; 2>/dev/null || true
    echo "the output of every failed test is above, and kept in $kept" >&2
}
# run_ctest BUILD_DIR PASS [CTEST ARGS...]: the tests, each failed one's
# whole output printed and kept.
run_ctest() {
    local dir=$1 pass=$2 status=0
    shift 2
    (cd "$dir" && ctest --output-on-failure --test-output-size-failed 8000000 -j "$JOBS" "$@") || status=$?
    if [ "$status" -ne 0 ]; then
        keep_failed "$dir" "$pass"
        exit 1
    fi
}

# The Debian packages: the source package and the binaries built twice from
# this tree, in different folders, with different file times, umask, time
# zone and locale, and the two sets of .deb files compared byte for byte;
# the game's files, its dependencies, a binary without a run-time search path
# and with every hardening flag; lintian --pedantic on the source and the
# binaries, which must report nothing (no error, warning, information or
# pedantic note) but the one about a first upload that closes no bug (a
# package made outside Debian has no bug to close).
check_package() {
    local pkgdir="$ROOT/build-test/package"
    rm -rf "$pkgdir"
    mkdir -p "$pkgdir"
    DOTRUN_PACKAGE_SCRATCH="$pkgdir/a" "$ROOT/scripts/package.sh" "$pkgdir/out-a"
    (
        umask 0002
        export TZ=Pacific/Kiritimati LC_ALL=C LANG=C
        # Every file of this copy is older than the changelog entry.
        DOTRUN_PACKAGE_SCRATCH="$pkgdir/b/elsewhere/deeper" \
            DOTRUN_PACKAGE_TOUCH=200001010000 "$ROOT/scripts/package.sh" "$pkgdir/out-b"
    )
    local f
    # dpkg-source in the tree that a build has just run in, with its build
    # output still there, packs the same files as from the clean tree.
    local built="$pkgdir/a/dotrun"
    ls -d "$built"/obj-* "$built/debian/dotrun" >/dev/null ||
        { echo "the package build left no build output to test the source package with" >&2; exit 1; }
    (cd "$built" && dpkg-source -b . >"$pkgdir/dpkg-source.log" 2>&1) ||
        { cat "$pkgdir/dpkg-source.log" >&2; echo "dpkg-source -b failed in a built tree" >&2; exit 1; }
    if ! diff <(tar -tJf "$pkgdir"/out-a/dotrun_*.tar.xz | sort) <(tar -tJf "$pkgdir"/a/dotrun_*.tar.xz | sort) >"$pkgdir/source.diff"; then
        cat "$pkgdir/source.diff" >&2
        echo "dpkg-source -b after a build packs other files than from the clean tree" >&2
        exit 1
    fi
    echo "dpkg-source -b after a build packs the same $(tar -tJf "$pkgdir"/a/dotrun_*.tar.xz | wc -l) entries"
    local deb
    deb="$(cd "$pkgdir/out-a" && ls dotrun_*.deb)"
    for f in $(cd "$pkgdir/out-a" && ls ./*.deb); do
        cmp "$pkgdir/out-a/$f" "$pkgdir/out-b/$f" ||
            { echo "$f is not reproducible: two builds of one tree differ" >&2; exit 1; }
    done
    echo "two builds in different folders gave the same packages: $(cd "$pkgdir/out-a" && ls ./*.deb | xargs)"
    deb="$pkgdir/out-a/$deb"
    dpkg-deb -I "$deb"
    dpkg-deb -c "$deb"
    for f in ./usr/games/dotrun ./usr/share/games/dotrun/map.dat ./usr/share/applications/org.dotrun.Dotrun.desktop \
        ./usr/share/applications/org.dotrun.Dotrun.Editor.desktop \
        ./usr/share/metainfo/org.dotrun.Dotrun.metainfo.xml ./usr/share/man/man6/dotrun.6.gz ./usr/share/man/ru/man6/dotrun.6.gz \
        ./usr/share/icons/hicolor/256x256/apps/dotrun.png ./usr/share/doc/dotrun/copyright \
        ./usr/share/doc/dotrun/changelog.gz; do
        dpkg-deb -c "$deb" | awk '{print $6}' | grep -qx "$f" || { echo "the package lacks $f" >&2; exit 1; }
    done
    dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || { echo "the package does not depend on Qt Widgets" >&2; exit 1; }
    local tree="$pkgdir/contents"
    dpkg-deb -x "$deb" "$tree"
    if readelf -d "$tree/usr/games/dotrun" | grep -E 'RPATH|RUNPATH'; then
        echo "the packaged program has a run-time search path" >&2
        exit 1
    fi
    readelf -d "$tree/usr/games/dotrun" | grep -q 'BIND_NOW' || { echo "the packaged program is not linked with -z now" >&2; exit 1; }
    local status=0 report bad
    [ -f "$pkgdir"/out-a/dotrun_*.dsc ] || { echo "no source package was built" >&2; exit 1; }
    # lintian's helpers leave files in their TMPDIR: it gets one of its own.
    mkdir -p "$pkgdir/lintian-tmp"
    report="$(TMPDIR="$pkgdir/lintian-tmp" lintian --pedantic --display-info --fail-on error "$pkgdir"/out-a/dotrun_*.changes 2>&1)" ||
        status=$?
    rm -rf "$pkgdir/lintian-tmp"
    echo "lintian --pedantic:"
    grep -v 'running with root privileges' <<<"$report" || echo "  (nothing to report)"
    bad="$(grep -E '^[EWIP]: ' <<<"$report" | grep -v ': initial-upload-closes-no-bugs' || true)"
    [ "$status" -eq 0 ] && [ -z "$bad" ] || { echo "lintian reports more than initial-upload-closes-no-bugs" >&2; exit 1; }
}

# The tests that a user's desktop session decides, the installed game and
# the real windows (CTest labels installed and xvfb), as an ordinary user,
# for a run as root (as CI's): a user DOTRUN_TEST_USER (default
# dotrun-test-PID, one of this run's own, so that two runs at once do not
# share one) is made if missing, and builds and runs them in a scratch copy
# of the tree with a private XDG_RUNTIME_DIR, as a desktop session has. A
# scratch copy, because the tree may lie where only root can reach it. A
# user made here is removed with its home when the script ends.
USER_LABELS='^(xvfb|installed)$'
MADE_USER=
remove_user() {
    [ -n "$MADE_USER" ] || return 0
    # Whatever of the user's still runs goes first.
    pkill -KILL -U "$MADE_USER" 2>/dev/null || true
    userdel --remove "$MADE_USER" 2>/dev/null || userdel --remove --force "$MADE_USER" 2>/dev/null ||
        echo "could not remove the test user $MADE_USER" >&2
    MADE_USER=
}
trap remove_user EXIT
user_tests() {
    local user="${DOTRUN_TEST_USER:-dotrun-test-$$}"
    if ! id -u "$user" >/dev/null 2>&1; then
        log "making the user $user for the tests of an ordinary user"
        useradd --create-home --shell /bin/bash "$user"
        MADE_USER=$user
    fi
    local home scratch
    home="$(getent passwd "$user" | cut -d: -f6)"
    scratch="$(mktemp -d "${TMPDIR:-/tmp}/dotrun-user-tests.XXXXXX")"
    mkdir "$scratch/src" "$scratch/runtime"
    (cd "$ROOT" && git ls-files -z -co --exclude-standard | tar --null -cf - -T -) | tar -xf - -C "$scratch/src"
    chown -R "$user:" "$scratch"
    chmod 0711 "$scratch"
    chmod 0700 "$scratch/runtime"
    log "the installed game and the real windows as $user"
    local status=0
    runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/local/bin:/usr/bin:/bin \
        LANG="${LANG:-C.UTF-8}" XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch" \
        bash -c 'set -e; cd "$1"
            cmake -S src -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOTRUN_WERROR=ON -DDOTRUN_BENCH=OFF >/dev/null
            cmake --build build -j "$2" --target user_test_programs
            ctest --test-dir build -L "$3" --output-on-failure --test-output-size-failed 8000000 -j "$2"' \
        bash "$scratch" "$JOBS" "$USER_LABELS" || status=$?
    if [ "$status" -ne 0 ]; then
        # The scratch copy goes; each failed test's output and what it kept stay.
        keep_failed "$scratch/build" user
        rm -rf "$scratch"
        echo "the tests of an ordinary user failed" >&2
        exit 1
    fi
    rm -rf "$scratch"
}

ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" libbenchmark-dev xvfb xauth xdotool openbox x11-utils \
    imagemagick clang libclang-rt-14-dev clang-format python3 desktop-file-utils appstream binutils file lintian strace \
    mmdebstrap util-linux weston qt6-wayland chromium man-db locales

log "style check (clang-format)"
(cd "$ROOT" && git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror)

log "build (release with debug info)"
build_tree "$ROOT/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOTRUN_WERROR=ON
log "tests"
rm -rf "$FAILED_DIR"
if [ "$(id -u)" -eq 0 ]; then
    # Root runs these once, as an ordinary user, below.
    run_ctest "$ROOT/build-test" tests -LE "$USER_LABELS"
    user_tests
    remove_user
else
    run_ctest "$ROOT/build-test" tests
fi

log "Debian package"
check_package

# The README's set-up on a fresh Debian 12 root, as a new user meets it.
if [ "${DOTRUN_FRESH_ROOT:-1}" = 0 ]; then
    log "fresh Debian 12 root: skipped (DOTRUN_FRESH_ROOT=0)"
elif [ "$(id -u)" -ne 0 ]; then
    log "fresh Debian 12 root: skipped (it needs root to make a root file system)"
else
    log "the README's set-up on a fresh Debian 12 root"
    # The machine's apt set-up with every file in sources.list.d renamed
    # (0000NAME, as mmdebstrap names them): the root takes each sources
    # file, whatever its name.
    apt_etc="$ROOT/build-test/fresh-apt"
    rm -rf "$apt_etc"
    cp -a /etc/apt "$apt_etc"
    for f in "$apt_etc"/sources.list.d/*.list "$apt_etc"/sources.list.d/*.sources; do
        [ ! -f "$f" ] || mv "$f" "$(dirname "$f")/0000$(basename "$f")"
    done
    DOTRUN_FRESH_APT_ETC="$apt_etc" "$ROOT/tests/fresh/fresh_root.sh" "$ROOT/build-test/fresh-root"
    rm -rf "$apt_etc"
fi

if [ "${DOTRUN_SANITIZE:-1}" != 0 ]; then
    log "build with AddressSanitizer and UndefinedBehaviorSanitizer"
    build_tree "$ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DDOTRUN_SANITIZE=ON -DDOTRUN_BENCH=OFF -DDOTRUN_WERROR=ON
    log "tests under the sanitizers"
    # The two longest recordings play minutes of real time and reach no code
    # that the golden replays and the shorter recordings do not run under the
    # sanitizers too; they run in the first pass.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        LSAN_OPTIONS="suppressions=$ROOT/tests/hardening/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_ctest "$ROOT/build-asan" asan -E '^(record_level|record_power)$'
fi

if [ "${DOTRUN_FUZZ:-1}" != 0 ]; then
    "$ROOT/fuzz/run.sh" "${DOTRUN_FUZZ_SECONDS:-60}"
fi
check_tmp
log "all tests passed"
