#!/usr/bin/env bash
# Installs what is missing, builds the optimised program into build/ and starts it.
# Usage: ./run.sh [song]
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
sonaro_install_missing "${SONARO_BUILD_PACKAGES[@]}" "${SONARO_PLAYER_PACKAGES[@]}" "${SONARO_TEXT_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONARO_TESTS=OFF >/dev/null
cmake --build build
if [ $# -gt 0 ]; then
    exec build/bin/sonaro-cli info "$@"
fi
exec build/bin/sonaro-cli --help
