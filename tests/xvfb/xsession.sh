# Shared by the real-window tests and the timing benchmark: a private X
# server (Xvfb on a display it picks itself) with openbox as window manager,
# both stopped again by stop_x_session.
#
#   start_x_session WORKDIR   sets DISPLAY, X_PIDS
#   stop_x_session

X_PIDS=()

# The windows are found by their titles, Russian and with "×", which a
# pattern matches only in a UTF-8 locale: the session and everything started
# in it get one, whatever the caller's (C.UTF-8 is in every Debian system).
export LC_ALL=C.UTF-8
unset LANGUAGE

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
    # -noreset: by default an X server starts itself anew whenever its last
    # client disconnects, and drops the clients that are just connecting
    # then. The first xprop below may connect and leave before openbox has
    # connected (openbox is slow to start on a loaded machine); openbox's
    # connection then fell into that reset, and openbox failed to open the
    # display the server had just reported.
    local fdfile="$work/display"
    : >"$fdfile"
    Xvfb -displayfd 3 -noreset -screen 0 1920x1200x24 -nolisten tcp 3>"$fdfile" >"$work/xvfb.log" 2>&1 &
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
        echo "FAIL: openbox did not start on $DISPLAY; its log, then the X server's:" >&2
        cat "$work/openbox.log" "$work/xvfb.log" >&2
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

# --- The frame of a real-window test --------------------------------------
#
#   begin_x_test NAME   makes WORK (a scratch folder) with a private
#                       XDG_RUNTIME_DIR, and on exit kills the program
#                       (APP_PID), runs the commands in EXIT_HOOKS, stops the X
#                       session and removes WORK
#   fail MESSAGE        screenshot, WORK's screenshots and logs (and the paths
#                       in KEEP_FILES) kept in ./NAME-failed, exit 1
#   running             whether the program still runs
#   dotrun_windows      ids of the visible windows titled Dotrun
#   enter_name NAME [CHECK]  waits for the name prompt (DIALOG), runs CHECK
#                       on it, answers it, and waits for the game window (WINDOW)

APP_PID=
EXIT_HOOKS=()
KEEP_FILES=()
X_TEST_NAME=x_test

end_x_test() {
    local hook
    for hook in "${EXIT_HOOKS[@]}"; do
        eval "$hook"
    done
    if [ -n "$APP_PID" ]; then
        kill "$APP_PID" 2>/dev/null || true
        # A program that does not answer its signal is killed outright.
        wait_for 10 sh -c "! kill -0 $APP_PID 2>/dev/null" || kill -9 "$APP_PID" 2>/dev/null || true
        wait "$APP_PID" 2>/dev/null || true
    fi
    stop_x_session
    if [ -n "${KEEP_WORK:-}" ]; then
        echo "work kept in $WORK"
    else
        chmod -R u+w "$WORK" 2>/dev/null
        rm -rf "$WORK"
    fi
}

begin_x_test() {
    X_TEST_NAME=$1
    WORK="$(mktemp -d "${TMPDIR:-/tmp}/dotrun-$1.XXXXXX")"
    trap end_x_test EXIT
    mkdir -m 700 "$WORK/runtime"
    export XDG_RUNTIME_DIR="$WORK/runtime"
    # The session bus where a desktop session keeps it, which no daemon
    # serves here: Qt's accessibility finds no bus at once, instead of
    # having libdbus fork a launcher, a fork that can hang the program for
    # good under the sanitizers.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
}

fail() {
    echo "FAIL: $*" >&2
    [ -n "${DISPLAY:-}" ] && import -display "$DISPLAY" -window root "$WORK/at-failure.png" 2>/dev/null
    # Where a program that still runs stands: every thread's stack.
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null && command -v gdb >/dev/null 2>&1; then
        timeout 60 gdb -p "$APP_PID" -batch -ex 'thread apply all bt' >"$WORK/stacks.log" 2>&1 || true
    fi
    local keep="$PWD/$X_TEST_NAME-failed"
    rm -rf "$keep"
    mkdir -p "$keep"
    cp -r "$WORK"/*.png "$WORK"/*.log "${KEEP_FILES[@]}" "$keep"/ 2>/dev/null || true
    echo "screenshots and logs kept in $keep" >&2
    exit 1
}

running() { [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; }
dotrun_windows() { xdotool search --onlyvisible --name '^Dotrun$' 2>/dev/null; }

DIALOG=
WINDOW=
enter_name() {
    find_dialog() { DIALOG="$(dotrun_windows | head -n 1)"; [ -n "$DIALOG" ] || ! running; }
    wait_for 20 find_dialog || fail "no name prompt within 20 s"
    running || fail "dotrun ended before the name prompt: $(cat "$WORK/dotrun.log")"
    timeout 3 xdotool windowactivate --sync "$DIALOG" >/dev/null 2>&1 || true
    ${2:-true}
    xdotool type --delay 10 "$1"
    xdotool key Return
    find_game_window() {
        local id
        for id in $(dotrun_windows); do
            [ "$id" != "$DIALOG" ] && WINDOW=$id && return 0
        done
        ! running
    }
    wait_for 10 find_game_window || fail "no game window within 10 s of the name"
    running || fail "dotrun ended after the name: $(cat "$WORK/dotrun.log")"
}
