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
# failed step keeps goes to WORKDIR-failed. It works inside a chroot too,
# where / is no mount point of its own.
#
# The root gets this machine's apt set-up, so it reaches what the machine
# reaches: every sources file (sources.list and every *.list and *.sources in
# sources.list.d, whatever its name), the apt.conf files (proxies and the
# like), preferences, auth.conf.d and the trusted keys.
# DOTRUN_FRESH_APT_ETC=DIR reads them from DIR instead of /etc/apt;
# DOTRUN_FRESH_SOURCES=FILE_OR_URL takes only that source.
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
    APT_ETC=$3
    shift 3
    root="$WORK/root"
    # The namespace shares its mounts' propagation with the machine's
    # (unshare --propagation unchanged: inside a chroot / is no mount point,
    # and it cannot be made private). Every mount reachable here is made
    # private, so that what is mounted below stays in this namespace; the
    # mounts made for the root are also taken down at the end, in case the
    # folder's own file system (out of reach inside a chroot) propagates.
    if mountpoint -q /; then
        mount --make-rprivate /
    else
        findmnt -rn -o TARGET | while read -r target; do
            mount --make-private "$target" 2>/dev/null || true
        done
    fi
    unmount_root() {
        local target
        for target in proc sys dev/shm dev tmp run; do
            ! mountpoint -q "$root/$target" || umount -R "$root/$target" 2>/dev/null || umount -lR "$root/$target" || true
        done
    }
    trap unmount_root EXIT

    # Only the Acquire settings (proxies, certificates, mirror checks) of the
    # machine's apt configuration go to the bootstrap, which runs apt and
    # dpkg from outside the root; the files themselves are copied into it.
    printf 'Dir::Etc "%s/";\n' "$APT_ETC" >"$WORK/apt-etc.conf"
    APT_CONFIG="$WORK/apt-etc.conf" apt-config dump --no-empty 2>/dev/null | grep '^Acquire::' >"$WORK/acquire.conf" || true
    aptopts=()
    [ ! -s "$WORK/acquire.conf" ] || aptopts=(--aptopt="$WORK/acquire.conf")
    log "making a Debian 12 root file system (minbase + sudo, git, ca-certificates) from: $*"
    mmdebstrap --quiet --variant=minbase --include=sudo,git,ca-certificates "${aptopts[@]}" bookworm "$root" "$@"
    # Every sources file given is in the root as it was (mmdebstrap writes
    # each one's text to a file of its own).
    for given in "$@"; do
        [ -f "$given" ] || continue
        found=
        for have in "$root"/etc/apt/sources.list "$root"/etc/apt/sources.list.d/*; do
            [ -f "$have" ] && cmp -s "$given" "$have" && found=$have && break
        done
        [ -n "$found" ] || { echo "FAIL: the root's apt sources lack $given" >&2; exit 1; }
        log "$given is the root's ${found#"$root"}"
    done
    # The machine's apt settings and keys, where the root has no file of the name.
    for part in apt.conf apt.conf.d preferences preferences.d auth.conf.d trusted.gpg trusted.gpg.d keyrings; do
        [ -e "$APT_ETC/$part" ] || continue
        if [ -d "$APT_ETC/$part" ]; then
            mkdir -p "$root/etc/apt/$part"
            cp -rn "$APT_ETC/$part"/. "$root/etc/apt/$part"/
        else
            cp -n "$APT_ETC/$part" "$root/etc/apt/$part"
        fi
    done
    # Keyrings the sources name by path (Signed-By, signed-by=) that no
    # package of the root has put there.
    for key in $(sed -n 's/^[[:space:]]*Signed-By:[[:space:]]*\(\/[^[:space:]]*\).*/\1/ip; s/.*signed-by=\(\/[^] ,]*\).*/\1/p' \
        "$root"/etc/apt/sources.list "$root"/etc/apt/sources.list.d/* 2>/dev/null | sort -u); do
        [ -e "$root$key" ] || [ ! -f "$key" ] || { mkdir -p "$root$(dirname "$key")"; cp "$key" "$root$key"; }
    done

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
        cp -r "$home"/dotrun/*-failed "$home"/dotrun/out/build.log "$home"/autopkgtest "$home"/autopkgtest-root.log \
            "$home"/dotrun/build-test/failed-tests "$WORK-failed"/ 2>/dev/null || true
        echo "what the failed step kept is in $WORK-failed" >&2
    fi
    unmount_root
    exit "$status"
fi

WORK=$1
if [ "$(id -u)" -ne 0 ]; then
    echo "the fresh-root check needs root (it makes a root file system and runs chroot): skipped" >&2
    exit 0
fi
APT_ETC="$(cd "${DOTRUN_FRESH_APT_ETC:-/etc/apt}" && pwd)"
sources=()
if [ -n "${DOTRUN_FRESH_SOURCES:-}" ]; then
    sources=("$DOTRUN_FRESH_SOURCES")
else
    # What apt itself reads: sources.list when it has an entry, and every
    # *.list and *.sources file in sources.list.d.
    if [ -f "$APT_ETC/sources.list" ] && grep -qE '^[[:space:]]*deb(-src)?[[:space:]]' "$APT_ETC/sources.list"; then
        sources+=("$APT_ETC/sources.list")
    fi
    for f in "$APT_ETC"/sources.list.d/*; do
        case "$f" in *.list | *.sources) [ -f "$f" ] && [ -s "$f" ] && sources+=("$f") ;; esac
    done
    if [ "${#sources[@]}" -eq 0 ]; then
        echo "FAIL: $APT_ETC has no apt sources (sources.list, sources.list.d/*.list or *.sources)" >&2
        exit 1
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
unshare --mount --propagation unchanged --pid --fork --kill-child bash "$0" --in-namespace "$WORK" "$APT_ETC" "${sources[@]}" &
PID=$!
status=0
wait "$PID" || status=$?
PID=
if [ "$status" -ne 0 ]; then
    echo "FAIL: the set-up on a fresh Debian 12 root failed (status $status)" >&2
    exit 1
fi
log "passed in $((SECONDS - start)) s"
