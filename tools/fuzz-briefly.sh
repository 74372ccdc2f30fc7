#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a few seconds each, with a
# corpus of its own kept in the build folder, and fails on the first finding.
#   tools/fuzz-briefly.sh <fuzz build folder> [seconds per target]
set -euo pipefail
build=${1:?fuzz build folder}
seconds=${2:-20}
status=0
for target in "$build"/tests/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    log="$build/$name.log"
    # The finding (crash, leak, timeout, memory) is written beside the log.
    if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/$name-" \
        "$corpus" >"$log" 2>&1; then
        echo "$name: $(tail -n 1 "$log")"
    else
        echo "$name: FAILED, see $log" >&2
        tail -n 40 "$log" >&2
        status=1
    fi
done
exit $status
