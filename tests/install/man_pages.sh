#!/usr/bin/env bash
# The manual pages as man shows them: the English one and the Russian one,
# each in the C locale (an ASCII terminal, where Cyrillic is transliterated)
# and in ru_RU.UTF-8, with every troff warning turned on and none printed.
#
#   man_pages.sh SOURCE_DIR WORK_DIR
#
# ru_RU.UTF-8 is compiled into WORK_DIR with localedef (package locales),
# so the test needs no locale installed on the system.
set -euo pipefail
SRC=$1
WORK=$2
rm -rf "$WORK"
mkdir -p "$WORK/locale"
localedef -i ru_RU -f UTF-8 "$WORK/locale/ru_RU.UTF-8" 2>"$WORK/localedef.log" ||
    { cat "$WORK/localedef.log" >&2; echo "FAIL: localedef could not build ru_RU.UTF-8" >&2; exit 1; }
export LOCPATH="$WORK/locale"
export MANPAGER=cat PAGER=cat MANWIDTH=80
status=0
# page FILE LOCALE TEXT: renders FILE in LOCALE; fails on any warning or when
# TEXT (a line the page must show there) is missing.
page() {
    local file=$1 loc=$2 text=$3 out err
    out="$WORK/$(basename "$file").$loc.txt"
    err="$WORK/$(basename "$file").$loc.err"
    LC_ALL=$loc man --warnings=w -l "$SRC/packaging/$file" >"$out" 2>"$err" || true
    if [ -s "$err" ]; then
        echo "FAIL: $file in $loc: man or troff warns:" >&2
        head -n 20 "$err" >&2
        status=1
    elif ! grep -qF -- "$text" "$out"; then
        echo "FAIL: $file in $loc does not show \"$text\":" >&2
        head -n 20 "$out" >&2
        status=1
    else
        echo "$file in $loc: $(wc -l <"$out") lines, no warning"
    fi
    # groff alone, every warning on, no output: what lintian's check runs.
    if ! LC_ALL=$loc preconv -e UTF-8 "$SRC/packaging/$file" | groff -ww -z -man -T"$([ "$loc" = C ] && echo ascii || echo utf8)" 2>"$err.groff" ||
        [ -s "$err.groff" ]; then
        echo "FAIL: $file in $loc: groff -ww warns:" >&2
        head -n 20 "$err.groff" >&2
        status=1
    fi
}
page dotrun.6 C 'button "Start (F2)"'
page dotrun.6 ru_RU.UTF-8 'button “Старт (F2)”'
page dotrun.ru.6 C 'arkadnaya igra'
page dotrun.ru.6 ru_RU.UTF-8 'аркадная игра: погоня в лабиринте'
[ "$status" -eq 0 ] && echo PASS
exit "$status"
