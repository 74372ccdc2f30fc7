#!/bin/sh
# Runs test programs as a user would have them run: HOME and the XDG
# folders point at a home that already holds a user's Tarvelio folder and
# registry. Each program runs whole, then each of its tests alone as ctest
# runs them (a test alone may be the first to look for a folder). Fails
# when afterwards anything in that home differs (a file's bytes, a file or
# folder added, removed or touched) or when a program left its throw-away
# folder behind.
# Usage: user_folders_untouched.sh <test program>...
set -eu

work=$(mktemp -d "${TMPDIR:-/tmp}/tvhome-XXXXXX")
trap 'rm -rf "$work"' EXIT
home=$work/home
user=$home/.local/share/Tarvelio
mkdir -p "$user/daten" "$user/tmp" "$user/backup" "$home/.config/Pelmarot" "$home/.cache" \
    "$work/runtime" "$work/tmp"
chmod 700 "$work/runtime"
printf '14.03.2025 10:12 Programmstart\r\n' >"$user/protokoll.txt"
printf '[Datei]\r\nName=Meine Buchhaltung.tvl\r\n' >"$user/daten/data.ini"
printf 'TVL-Datei eines Anwenders\000\001\002\377' >"$user/daten/Meine Buchhaltung.tvl"
printf '[Software\\Pelmarot\\Tarvelio10\\Tarvelio10]\r\nLanguage=0\r\n' >"$home/.config/Pelmarot/registry.ini"

# Runs a program with the user's environment, in a working folder of its own:
# the pictures and files its tests write must not meet those of the same
# tests that ctest runs beside this one in the program's folder.
cat >"$work/as-user" <<EOF
#!/bin/sh
mkdir -p "$work/cwd/\$(basename "\$1")" && cd "$work/cwd/\$(basename "\$1")" && exec env -u TARVELIO_HOME -u XDG_CONFIG_DIRS HOME="$home" \\
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \\
    XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" "\$@"
EOF
chmod +x "$work/as-user"

# Every entry with type, mode, size and time, then every file's checksum.
snapshot() {
    (cd "$home" && find . -printf '%y %m %s %T@ %p\n' | LC_ALL=C sort &&
        find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}
snapshot >"$work/before"
# Changes within the same clock tick would not show in the times.
sleep 1

status=0
pids=""
for program in "$@"; do
    "$work/as-user" "$program" >"$work/$(basename "$program").log" 2>&1 &
    pids="$pids $!:$(basename "$program")"
done
for entry in $pids; do
    result=0
    wait "${entry%%:*}" || result=$?
    name=${entry#*:}
    if [ "$result" -gt 1 ]; then
        echo "$name ended with status $result before its end:"
        tail -n 20 "$work/$name.log"
        status=1
    elif [ "$result" -eq 1 ]; then
        echo "note: $name has failing tests (their own ctest entries report them):"
        grep '^\[  FAILED  \]' "$work/$name.log" | sort -u || true
    fi
done

# Each test alone, four at a time; their verdicts are ctest's business.
for program in "$@"; do
    "$work/as-user" "$program" --gtest_list_tests |
        awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' |
        while read -r test; do printf '%s\n--gtest_filter=%s\n' "$program" "$test"; done
done >"$work/each"
xargs -d '\n' -n 2 -P 4 sh -c '"$0" "$@" >/dev/null 2>&1 || true' "$work/as-user" <"$work/each"

snapshot >"$work/after"
if ! cmp -s "$work/before" "$work/after"; then
    echo "The test programs changed the user's home:"
    diff "$work/before" "$work/after" || true
    status=1
fi
if [ -n "$(ls -A "$work/tmp")" ]; then
    echo "The test programs left this in the temporary folder:"
    ls -A "$work/tmp"
    status=1
fi
[ "$status" -eq 0 ] && echo "The user's home is untouched after:$pids and each of their tests alone"
exit "$status"
