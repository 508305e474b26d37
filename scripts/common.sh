# Shared set-up for run.sh and test.sh: installs missing Debian packages and
# configures and builds a CMake tree.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

log() { printf '== %s\n' "$*" >&2; }

# The scripts, the builds and the tests they start run in a UTF-8 locale
# whatever the caller's (a fresh system has none but C.UTF-8, which Debian's
# libc carries without the locales package): the tests find windows by their
# Russian titles, and the tools read and print the game's UTF-8 text.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
    export LC_ALL=C.UTF-8
fi

# ensure_packages PKG...: installs those of the packages that are missing.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ "${#missing[@]}" -eq 0 ] && return 0
    log "installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "The packages ${missing[*]} are missing and sudo is not available; install them as root." >&2
            exit 1
        fi
    fi
    # apt prints one line per package downloaded, unpacked and set up, so a
    # long first installation shows its progress.
    log "updating the package lists"
    # sudo resets the environment, so the variable goes in through env.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    log "downloading and installing ${#missing[@]} packages with their dependencies"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    log "packages installed"
}

# build-essential is the compiler and the C library's headers, and what
# dpkg-checkbuilddeps asks of every package build.
BUILD_PACKAGES=(build-essential cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libfontconfig-dev libxcb1-dev libgif-dev fonts-dejavu-core fonts-liberation2)
# What the built game needs at run time besides its libraries: Qt's own
# Russian texts for the standard dialogs and buttons.
RUN_PACKAGES=(qt6-translations-l10n)
# What building the Debian package needs besides.
PACKAGE_PACKAGES=(debhelper dpkg-dev git)

# build_tree DIR [CMAKE ARGS...]: configures (once) and builds the tree in DIR.
build_tree() {
    local dir="$1"
    shift
    log "configuring $dir"
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    log "building $dir"
    cmake --build "$dir" -j "$JOBS"
}
