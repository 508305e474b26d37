# Shared by the real-window test and the timing benchmark: a private X
# server (Xvfb on a display it picks itself) with openbox as window manager,
# both stopped again by stop_x_session.
#
#   start_x_session WORKDIR   sets DISPLAY, X_PIDS
#   stop_x_session

X_PIDS=()

# wait_for SECONDS COMMAND...: runs COMMAND every 0.05 s until it succeeds;
# fails after SECONDS.
wait_for() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

require_x_tools() {
    local missing=() tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "FAIL: missing ${missing[*]}. The real-window checks need the Debian packages" \
            "xvfb openbox xdotool x11-utils imagemagick (scripts/test.sh installs them)." >&2
        exit 1
    fi
}

start_x_session() {
    local work=$1
    require_x_tools Xvfb openbox xprop
    # -displayfd: the server chooses a free display number itself and writes
    # it once it accepts connections, so parallel runs cannot collide.
    local fdfile="$work/display"
    : >"$fdfile"
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$fdfile" >"$work/xvfb.log" 2>&1 &
    X_PIDS+=($!)
    if ! wait_for 10 grep -q '[0-9]' "$fdfile"; then
        echo "FAIL: Xvfb did not start; its log:" >&2
        cat "$work/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$(tr -dc '0-9' <"$fdfile")"
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    X_PIDS+=($!)
    # openbox is ready once it has announced itself on the root window.
    if ! wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'; then
        echo "FAIL: openbox did not start on $DISPLAY; its log:" >&2
        cat "$work/openbox.log" >&2
        return 1
    fi
}

stop_x_session() {
    local pid
    for pid in "${X_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${X_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    X_PIDS=()
}
