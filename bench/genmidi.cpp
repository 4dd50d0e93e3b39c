// sonaro-genmidi: writes a generated benchmark song, so whole-process runs of
// sonaro-cli can be timed on the same data as the benchmarks.
// Usage: sonaro-genmidi EVENTS OUT.mid [SEED]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "song_gen.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: sonaro-genmidi EVENTS OUT.mid [SEED]\n");
        return 2;
    }
    char* end = nullptr;
    unsigned long long events = std::strtoull(argv[1], &end, 10);
    if (*end != '\0' || events < sonaro::bench::kMinSongEvents || events > 50000000ull) {
        std::fprintf(stderr, "sonaro-genmidi: EVENTS must be a number from %zu to 50000000\n",
                     sonaro::bench::kMinSongEvents);
        return 2;
    }
    uint32_t seed = 20240613u;
    if (argc == 4) seed = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    const auto file = sonaro::bench::GenerateSong(static_cast<std::size_t>(events), seed);
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f) {
        std::perror(argv[2]);
        return 1;
    }
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::perror(argv[2]);
        return 1;
    }
    std::printf("%s: %llu events, %zu bytes\n", argv[2], events, file.size());
    return 0;
}
