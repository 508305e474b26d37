#!/usr/bin/env bash
# Run by tests/fresh/fresh_root.sh inside a fresh Debian 12 root, as an
# ordinary user with sudo in a login shell, in a clone of the source tree:
# the README's set-up and Install steps, one after the other, each with what
# the scripts install and nothing else.
set -euo pipefail
step() { printf '== fresh root, %s s: %s\n' "$SECONDS" "$*" >&2; }

[ "$(id -u)" -ne 0 ] || { echo "FAIL: runs as root, not as an ordinary user" >&2; exit 1; }
[ -z "${LANG:-}${LC_ALL:-}" ] || { echo "FAIL: LANG or LC_ALL is set" >&2; exit 1; }
[ -n "${XDG_RUNTIME_DIR:-}" ] || { echo "FAIL: no XDG_RUNTIME_DIR" >&2; exit 1; }
! command -v cmake >/dev/null 2>&1 || { echo "FAIL: the root is not fresh" >&2; exit 1; }

# run.sh builds the game and starts it; without a display only the
# offscreen platform lets it start, and --version ends it at once.
step "./scripts/run.sh (build, then the built game's --version)"
version="$(QT_QPA_PLATFORM=offscreen ./scripts/run.sh --version)"
grep -qx 'dotrun [0-9.]*' <<<"$version" || { echo "FAIL: run.sh printed: $version" >&2; exit 1; }
step "./scripts/run.sh --help without a display"
help="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ./scripts/run.sh --help)" ||
    { echo "FAIL: run.sh --help without a display failed" >&2; exit 1; }
grep -q '^Использование: dotrun' <<<"$help" || { echo "FAIL: run.sh --help printed: $help" >&2; exit 1; }

step "./scripts/package.sh"
./scripts/package.sh
step "sudo apt install ./out/dotrun_*.deb"
sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./out/dotrun_*_"$(dpkg --print-architecture)".deb
[ "$(command -v dotrun)" = /usr/games/dotrun ] || { echo "FAIL: dotrun is not /usr/games/dotrun on PATH" >&2; exit 1; }

# Debian's test of the installed package (debian/tests/control), which
# brings the tools it needs (Xvfb, openbox, xdotool) itself: the README's
# commands, as root (root's PATH has no /usr/games), then as this user.
deb="out/dotrun_1.0_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "FAIL: package.sh did not make $deb, the file the README names" >&2; exit 1; }
step "sudo apt install autopkgtest"
sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q autopkgtest
step "sudo autopkgtest $deb . -- null (as root)"
sudo autopkgtest "$deb" . -- null 2>&1 | tee "$HOME/autopkgtest-root.log"
step "autopkgtest as $(id -un)"
sudo autopkgtest --user="$(id -un)" --output-dir="$HOME/autopkgtest" "$deb" . -- null
step "./scripts/run.sh started under Xvfb"
debian/tests/smoke --start "$PWD/scripts/run.sh"
step "all passed"
