#!/bin/sh
# Every test runs as a user would have it run: HOME and the XDG folders point
# at a home that already holds a user's Tarvelio folder and registry. ctest
# runs each test alone, so a test that is the first to look for a folder is
# covered as well. Afterwards nothing in that home may differ (a file's bytes,
# a file or folder added, removed or touched) and no test may have left its
# throw-away folder behind.
#
#   user_folders_untouched.sh prepare DIR        makes the home and notes it
#   user_folders_untouched.sh run DIR PROGRAM... runs a test program in it
#                                                (plainly while DIR is not
#                                                prepared, e.g. when the build
#                                                lists a program's tests)
#   user_folders_untouched.sh check DIR          compares, then removes DIR
set -eu

verb=$1
work=$2
shift 2
home=$work/home

# Every entry with type, mode, size and time, then every file's checksum.
snapshot() {
    (cd "$home" && find . -printf '%y %m %s %T@ %p\n' | LC_ALL=C sort &&
        find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}

case "$verb" in
prepare)
    rm -rf "$work"
    user=$home/.local/share/Tarvelio
    mkdir -p "$user/daten" "$user/tmp" "$user/backup" "$home/.config/Pelmarot" "$home/.cache" \
        "$work/runtime" "$work/tmp"
    chmod 700 "$work/runtime"
    printf '14.03.2025 10:12 Programmstart\r\n' >"$user/protokoll.txt"
    printf '[Datei]\r\nName=Meine Buchhaltung.tvl\r\n' >"$user/daten/data.ini"
    printf 'TVL-Datei eines Anwenders\000\001\002\377' >"$user/daten/Meine Buchhaltung.tvl"
    printf '[Software\\Pelmarot\\Tarvelio10\\Tarvelio10]\r\nLanguage=0\r\n' >"$home/.config/Pelmarot/registry.ini"
    snapshot >"$work/before"
    # Changes within the same clock tick would not show in the times.
    sleep 1
    : >"$work/ready"
    ;;
run)
    [ -f "$work/ready" ] || exec "$@"
    exec env -u TARVELIO_HOME -u XDG_CONFIG_DIRS HOME="$home" \
        XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
        XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" "$@"
    ;;
check)
    [ -f "$work/ready" ] || { echo "$work was not prepared"; exit 1; }
    status=0
    snapshot >"$work/after"
    if ! cmp -s "$work/before" "$work/after"; then
        echo "The tests changed the user's home:"
        diff "$work/before" "$work/after" || true
        status=1
    fi
    if [ -n "$(ls -A "$work/tmp")" ]; then
        echo "The tests left this in the temporary folder:"
        ls -A "$work/tmp"
        status=1
    fi
    rm -rf "$work"
    [ "$status" -eq 0 ] && echo "The user's home is untouched after every test"
    exit "$status"
    ;;
*)
    echo "usage: $0 prepare|run|check DIR [PROGRAM...]" >&2
    exit 2
    ;;
esac
