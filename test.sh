#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan into
# build-test/ and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
sonaro_install_missing "${SONARO_BUILD_PACKAGES[@]}" "${SONARO_PLAYER_PACKAGES[@]}" "${SONARO_TEXT_PACKAGES[@]}" \
    "${SONARO_PLAYER_TEST_PACKAGES[@]}" libgtest-dev openttd-openmsx
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSONARO_SANITIZE=ON -DSONARO_TESTS=ON
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j "$(nproc)" "$@"
