# The builds a benchmark compares, read from the front of its arguments,
# "[BUILD_DIR] [--before OLD_BUILD_DIR]":
#
#   source "$ROOT/bench/builds.sh" "$@"; set -- "${BENCH_ARGS[@]}"
#
# sets BUILD (default ROOT/build), BEFORE (empty without --before), builds
# (now, or before now) and BENCH_ARGS (the arguments after those).
BUILD="$ROOT/build"
BEFORE=""
BENCH_ARGS=("$@")
if [ ${#BENCH_ARGS[@]} -gt 0 ] && [ "${BENCH_ARGS[0]}" != "--before" ]; then
    BUILD="$(cd "${BENCH_ARGS[0]}" && pwd)"
    BENCH_ARGS=("${BENCH_ARGS[@]:1}")
fi
if [ "${BENCH_ARGS[0]:-}" = "--before" ]; then
    BEFORE="$(cd "${BENCH_ARGS[1]}" && pwd)"
    BENCH_ARGS=("${BENCH_ARGS[@]:2}")
fi
builds=(now)
if [ -n "$BEFORE" ]; then builds=(before now); fi
