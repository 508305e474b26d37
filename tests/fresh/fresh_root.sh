#!/usr/bin/env bash
# The README's set-up on a machine that has nothing yet: a fresh Debian 12
# root file system (mmdebstrap's minbase, with only sudo, git and
# ca-certificates added, from this machine's Debian mirror), and in it, as an
# ordinary user with sudo, a login shell, no LANG and an XDG_RUNTIME_DIR,
# tests/fresh/inside.sh: ./scripts/run.sh's build and start,
# ./scripts/package.sh, the .deb installed with apt and the installed game
# started. A package missing from the scripts' install lists fails here.
#
#   tests/fresh/fresh_root.sh WORKDIR
#
# Needs root. Everything runs in private mount and process namespaces, so
# every mount and process it makes goes away with it, and WORKDIR is
# removed at the end, passed or failed (DOTRUN_FRESH_KEEP=1 keeps it); what a
# failed step keeps goes to WORKDIR-failed.
# DOTRUN_FRESH_SOURCES names an apt sources file for the root (default: the
# machine's Debian sources).
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SRC="$(cd "$HERE/../.." && pwd)"
USER_NAME=player
USER_ID=1000

log() { printf '== fresh root: %s\n' "$*" >&2; }

# In the namespaces: make the root, mount what a running system has, and run
# the set-up as the user.
if [ "${1:-}" = --in-namespace ]; then
    WORK=$2
    root="$WORK/root"
    sources=$3
    log "making a Debian 12 root file system (minbase + sudo, git, ca-certificates) from $sources"
    mmdebstrap --quiet --variant=minbase --include=sudo,git,ca-certificates bookworm "$root" "$sources"

    # The user: a member of sudo, asked for no password (nobody is there to
    # type one), with a home and bash as login shell.
    chroot "$root" useradd --create-home --shell /bin/bash --uid "$USER_ID" --groups sudo "$USER_NAME"
    echo "$USER_NAME ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$USER_NAME"
    chmod 0440 "$root/etc/sudoers.d/$USER_NAME"
    echo "127.0.1.1 $(cat "$root/etc/hostname")" >>"$root/etc/hosts"
    # No service starts from a package's installation inside a chroot.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 0755 "$root/usr/sbin/policy-rc.d"

    # The source tree as a clone has it: the files git knows, committed in a
    # repository of the user's own.
    home="$root/home/$USER_NAME"
    mkdir "$home/dotrun"
    (cd "$SRC" && git ls-files -z -co --exclude-standard | tar --null -cf - -T -) | tar -xf - -C "$home/dotrun"
    chroot "$root" chown -R "$USER_NAME:" "/home/$USER_NAME/dotrun"

    mount -t proc proc "$root/proc"
    mount -t sysfs -o ro sysfs "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    mount -t tmpfs -o mode=0755 tmpfs "$root/run"
    mkdir -p "$root/run/user/$USER_ID"
    chroot "$root" chown "$USER_NAME:" "/run/user/$USER_ID"
    chmod 0700 "$root/run/user/$USER_ID"

    log "the set-up as $USER_NAME, in a login shell without LANG"
    status=0
    chroot "$root" env -i TERM=dumb XDG_RUNTIME_DIR="/run/user/$USER_ID" \
        /usr/sbin/runuser --login --whitelist-environment=XDG_RUNTIME_DIR "$USER_NAME" \
        -c 'cd ~/dotrun && git init -q && git add -A &&
            git -c user.name=Player -c user.email=player@localhost commit -q -m "the tree" &&
            bash tests/fresh/inside.sh' || status=$?
    if [ "$status" -ne 0 ]; then
        # What a failed test kept, the package build's log and autopkgtest's
        # output outlive the root.
        rm -rf "$WORK-failed"
        mkdir -p "$WORK-failed"
        cp -r "$home"/dotrun/*-failed "$home"/dotrun/out/build.log "$home"/autopkgtest "$WORK-failed"/ 2>/dev/null || true
        echo "what the failed step kept is in $WORK-failed" >&2
    fi
    exit "$status"
fi

WORK=$1
if [ "$(id -u)" -ne 0 ]; then
    echo "the fresh-root check needs root (it makes a root file system and runs chroot): skipped" >&2
    exit 0
fi
sources="${DOTRUN_FRESH_SOURCES:-}"
if [ -z "$sources" ]; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sources=/etc/apt/sources.list.d/debian.sources
    elif [ -s /etc/apt/sources.list ]; then
        sources=/etc/apt/sources.list
    else
        sources=http://deb.debian.org/debian
    fi
fi

# --one-file-system: should a mount outlive the namespace after all, its
# contents are not removed with the folder.
remove_work() { [ "${DOTRUN_FRESH_KEEP:-0}" = 1 ] || rm -rf --one-file-system "$WORK"; }
remove_work
rm -rf "$WORK-failed"
mkdir -p "$WORK"
PID=
stop() {
    if [ -n "$PID" ]; then
        # unshare holds SIGTERM back while its child runs: the child, the
        # namespace's first process, is killed instead, and takes every
        # other process in the namespace with it.
        local init
        init="$(cat "/proc/$PID/task/$PID/children" 2>/dev/null || true)"
        [ -z "$init" ] || kill -KILL $init 2>/dev/null || true
        wait "$PID" 2>/dev/null || true
        PID=
    fi
    remove_work
}
trap stop EXIT
trap 'exit 130' INT TERM
start=$SECONDS
unshare --mount --pid --fork --kill-child --mount-proc bash "$0" --in-namespace "$WORK" "$sources" &
PID=$!
status=0
wait "$PID" || status=$?
PID=
if [ "$status" -ne 0 ]; then
    echo "FAIL: the set-up on a fresh Debian 12 root failed (status $status)" >&2
    exit 1
fi
log "passed in $((SECONDS - start)) s"
