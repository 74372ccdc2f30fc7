#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on its default
# data file (extra arguments are passed on, e.g. /open:path). Without a
# desktop (no DISPLAY or WAYLAND_DISPLAY, or a headless Qt platform) the
# program is built but not started: it would wait for a user forever.
# TV_JOBS sets the number of parallel compile jobs (default: all processors).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV_BUILD_TESTS=OFF
cmake --build build-release -j"${TV_JOBS:-$(nproc)}"
program=build-release/shell/tarvelio
case "${QT_QPA_PLATFORM:-}" in
    offscreen*|minimal*) headless=1 ;;
    *) [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] && headless=0 || headless=1 ;;
esac
if [ "$headless" = 1 ]; then
    echo "Built $program. There is no desktop here, so it is not started."
    exit 0
fi
exec "$program" "$@"
