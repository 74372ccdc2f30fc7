#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/) and runs all tests. Any finding - a memory error, a leak at
# the end of a test program, undefined behaviour - ends that program with an
# error, so its test fails. JOBS sets the parallel jobs (default: all cores);
# further arguments go to ctest (e.g. -R 'AppTest').
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs="${JOBS:-$(nproc)}"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTV_BUILD_TESTS=ON -DTV_SANITIZE=ON "${launcher[@]}"

# Also in force while building: the build runs rcc and lists the tests of each
# test program.
# intercept_tls_get_addr=0: the leak check's own record of dynamic TLS (of
# the modules the program loads) can take a wrong range from glibc, and its
# scan then crashes after the test has passed ("Tracer caught signal 11",
# "DTLS ... at 0x...4f13-0x...4006015"); where that happens moves with the
# heap's layout. Without it the leak check scans everything else as before.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:print_stacktrace=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Leaks of a system library that are none of ours; the file says which and
# why. Every other leak still fails its test.
export LSAN_OPTIONS="suppressions='$PWD/tools/lsan-suppressions.txt'"

cmake --build build-asan -j"$jobs"
cd build-asan
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --timeout 600 "$@"
