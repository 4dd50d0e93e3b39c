#!/usr/bin/env bash
# Builds a fuzz target with clang into build-fuzz/ and fuzzes a copy of its
# seed corpus in fuzz/work/TARGET/, so that the committed seeds stay as they are.
# Usage: scripts/fuzz.sh [load|ini] [SECONDS] [extra libFuzzer options...]
#   load: the song reader (the default), seeds in fuzz/corpus/
#   ini:  the profile reader, seeds in fuzz/corpus_ini/
#   SECONDS defaults to 600.
# Crash inputs go to fuzz/artifacts/, or to $SONARO_FUZZ_ARTIFACTS (ending in /).
set -euo pipefail
cd "$(dirname "$0")/.."
target=load
case "${1:-}" in
load | ini)
    target=$1
    shift
    ;;
esac
seconds=${1:-600}
shift || true
artifacts=${SONARO_FUZZ_ARTIFACTS:-fuzz/artifacts/}
case $target in
load) corpus=fuzz/corpus max_len=65536 ;;
ini) corpus=fuzz/corpus_ini max_len=16384 ;;
esac

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DSONARO_FUZZ=ON -DSONARO_TESTS=OFF >/dev/null
cmake --build build-fuzz --target "fuzz_$target"

mkdir -p "fuzz/work/$target" "$artifacts"
cp -n "$corpus"/* "fuzz/work/$target/"
exec "build-fuzz/bin/fuzz_$target" "fuzz/work/$target" -max_len="$max_len" -max_total_time="$seconds" \
    -artifact_prefix="$artifacts" -print_final_stats=1 "$@"
