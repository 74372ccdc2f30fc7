#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on its default
# data file (extra arguments are passed on, e.g. /open:path).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV_BUILD_TESTS=OFF
cmake --build build-release -j"$(nproc)"
if [ -x build-release/shell/tarvelio ]; then
    exec build-release/shell/tarvelio "$@"
fi
echo "Built. The program's main window is not there yet; nothing to start."
