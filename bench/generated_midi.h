// The generated 1M-event song of the core benchmarks, read once per program.
#pragma once

#include <memory>
#include <string>

#include "MidiClass.h"
#include "song_gen.h"

namespace sonaro::bench {

inline TMidi& GeneratedMidi(const std::string& name = "generated.mid") {
    static const std::unique_ptr<TMidi> song = [&name] {
        auto s = std::make_unique<TMidi>();
        s->ApplyLanguage(2000);
        const auto bytes = GenerateSong(1000000);
        s->LoadFromBytes(bytes.data(), bytes.size(), name);
        return s;
    }();
    return *song;
}

}  // namespace sonaro::bench
