#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and gives each a short
# run from a fixed seed (the same inputs every time), failing on the first
# finding. Skipped with a note when clang or its libFuzzer is missing.
#   tools/fuzz-briefly.sh [runs per target]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000}
if ! command -v clang++ >/dev/null || ! clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a | grep -q /; then
    echo "clang or libFuzzer missing: fuzz targets not built" >&2
    exit 0
fi
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTV_FUZZ=ON -DTV_BUILD_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzzers
status=0
for target in "$build"/tests/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="$build/corpus/$name"
    rm -rf "$corpus" && mkdir -p "$corpus"
    log="$build/$name.log"
    # The finding (crash, leak, timeout, memory) is written beside the log.
    if "$target" -seed=1 -runs="$runs" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/$name-" \
        "$corpus" >"$log" 2>&1; then
        echo "$name: $(tail -n 1 "$log")"
    else
        echo "$name: FAILED, see $log" >&2
        tail -n 40 "$log" >&2
        status=1
    fi
done
exit $status
