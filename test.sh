#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan into
# build-test/ (the benchmarks too, so that they keep building; they are not
# run) and runs every test, then the player and edit-path tests again
# under ThreadSanitizer in build-tsan/.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
sonaro_install_missing "${SONARO_BUILD_PACKAGES[@]}" "${SONARO_PLAYER_PACKAGES[@]}" \
    "${SONARO_PLAYER_TEST_PACKAGES[@]}" "${SONARO_UI_PACKAGES[@]}" "${SONARO_TEXT_PACKAGES[@]}" libgtest-dev openttd-openmsx \
    "${SONARO_BENCH_PACKAGES[@]}"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSONARO_SANITIZE=ON -DSONARO_TESTS=ON -DSONARO_BENCH=ON
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j "$(nproc)" "$@"
# ThreadSanitizer: only the core, the player, the edit path and their one test
# program are built, so this stays short.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSONARO_TSAN=ON
cmake --build build-tsan --target sonaro_tsan_tests
ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" -L tsan
