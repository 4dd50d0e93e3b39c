#!/usr/bin/env bash
# Installs what is missing, builds the optimised program into build/ and starts
# the editor, with the song given, if any.
# Usage: ./run.sh [song]
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
sonaro_install_missing "${SONARO_BUILD_PACKAGES[@]}" "${SONARO_PLAYER_PACKAGES[@]}" "${SONARO_UI_PACKAGES[@]}" \
    "${SONARO_TEXT_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONARO_TESTS=OFF >/dev/null
cmake --build build
exec build/bin/sonaro "$@"
