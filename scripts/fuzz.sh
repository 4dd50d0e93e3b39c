#!/usr/bin/env bash
# Builds the fuzz target with clang into build-fuzz/ and fuzzes a copy of the
# seed corpus in fuzz/work/, so that the committed seeds stay as they are.
# Usage: scripts/fuzz.sh [SECONDS] [extra libFuzzer options...]   (default 600)
# Crash inputs go to fuzz/artifacts/, or to $SONARO_FUZZ_ARTIFACTS (ending in /).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
artifacts=${SONARO_FUZZ_ARTIFACTS:-fuzz/artifacts/}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DSONARO_FUZZ=ON -DSONARO_TESTS=OFF >/dev/null
cmake --build build-fuzz --target fuzz_load

mkdir -p fuzz/work "$artifacts"
cp -n fuzz/corpus/* fuzz/work/
exec build-fuzz/bin/fuzz_load fuzz/work -max_len=65536 -max_total_time="$seconds" \
    -artifact_prefix="$artifacts" -print_final_stats=1 "$@"
