#!/usr/bin/env bash
# Builds the Debian source package and the binary packages of the game from
# this source tree and puts them into OUTDIR, by default out/:
# dotrun_VERSION.dsc and dotrun_VERSION.tar.xz (the source, a native package),
# dotrun_VERSION_ARCH.deb with its debug symbols, the .buildinfo and the
# .changes. The build runs in a scratch copy of the tree,
# so the tree itself is left as it is.
#
#   scripts/package.sh [OUTDIR]
#
# DOTRUN_PACKAGE_SCRATCH=DIR builds in DIR/dotrun instead of a fresh
# temporary folder, and DOTRUN_PACKAGE_TOUCH=[[CC]YY]MMDDhhmm gives every file
# of the copy that time (the test script builds twice, in different places
# and with different file times, to compare the results).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

OUT="${1:-$ROOT/out}"
ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

if [ -n "${DOTRUN_PACKAGE_SCRATCH:-}" ]; then
    SCRATCH="$DOTRUN_PACKAGE_SCRATCH"
    rm -rf "$SCRATCH"
    mkdir -p "$SCRATCH"
else
    SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/dotrun-package.XXXXXX")"
    trap 'rm -rf "$SCRATCH"' EXIT
fi
SRC="$SCRATCH/dotrun"
mkdir "$SRC"
# The files git knows of, and new ones not yet committed; no build trees.
if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$ROOT" && git ls-files -z -co --exclude-standard | tar --null -cf - -T -) | tar -xf - -C "$SRC"
else
    (cd "$ROOT" && tar --exclude='./build*' --exclude=./out --exclude=./.git -cf - .) | tar -xf - -C "$SRC"
fi
if [ -n "${DOTRUN_PACKAGE_TOUCH:-}" ]; then
    find "$SRC" -exec touch -h -t "$DOTRUN_PACKAGE_TOUCH" {} +
fi

log "building the Debian packages in $SRC"
mkdir -p "$OUT"
rm -f "$OUT"/dotrun_*.deb "$OUT"/dotrun-dbgsym_*.deb "$OUT"/dotrun_*.changes "$OUT"/dotrun_*.buildinfo \
    "$OUT"/dotrun_*.dsc "$OUT"/dotrun_*.tar.* "$OUT"/build.log
(cd "$SRC" && dpkg-buildpackage -us -uc >"$SCRATCH/build.log" 2>&1) || {
    cp "$SCRATCH/build.log" "$OUT/build.log"
    tail -n 40 "$OUT/build.log" >&2
    echo "dpkg-buildpackage failed; the log above is the end of $OUT/build.log" >&2
    exit 1
}
cp "$SCRATCH"/*.deb "$SCRATCH"/*.changes "$SCRATCH"/*.buildinfo "$SCRATCH"/*.dsc "$SCRATCH"/*.tar.* "$OUT"/
log "built: $(cd "$OUT" && ls dotrun_*.dsc dotrun_*.deb | xargs)"
