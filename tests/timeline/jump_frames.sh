#!/usr/bin/env bash
# Runs tst_jump_frames in a private X session (Xvfb + openbox), where the
# board sends its frames to the window directly.
#
#   jump_frames.sh TEST_BINARY
set -uo pipefail
TEST=$1
[ -x "$TEST" ] || { echo "FAIL: no test program at $TEST (not built)" >&2; exit 1; }
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/../xvfb/xsession.sh"
require_x_tools Xvfb openbox
begin_x_test jump_frames
start_x_session "$WORK" || exit 1
QT_QPA_PLATFORM=xcb "$TEST" || fail "a jump showed a picture on the way"
