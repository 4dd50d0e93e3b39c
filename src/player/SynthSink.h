// "Sonaro Synth": the built-in General MIDI synth on FluidSynth, the output
// for musicians without an instrument at hand, and the renderer of songs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "MidiSink.h"

namespace sonaro {

constexpr const char* kSynthName = "Sonaro Synth";

// The first General MIDI SoundFont found: the file named by SONARO_SOUNDFONT
// when that is set (and nothing else then), otherwise the standard folders.
// Empty when there is none.
std::string FindSoundFont();

struct TSynthOptions {
    std::string SoundFont;
    int SampleRate = 44100;
    // "" plays to the sound system (trying the usual audio drivers), "none"
    // opens no audio driver (the caller renders), "file" writes WavFile in
    // real time.
    std::string Audio;
    std::string WavFile;
};

class TSynthSink : public TMidiSink {
public:
    static std::unique_ptr<TSynthSink> Open(const TSynthOptions& options, std::string& error);
    ~TSynthSink() override;

    bool ShortMessage(uint32_t packed) override;
    bool LongMessage(const uint8_t* data, std::size_t size) override;
    void Reset() override;
    std::string Name() const override { return kSynthName; }

    // With Audio "none": the next `frames` frames, stereo interleaved.
    void Render(int16_t* out, int frames);
    int SampleRate() const { return sampleRate_; }

private:
    TSynthSink() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int sampleRate_ = 44100;
};

// 16-bit stereo PCM WAV file written as it goes; the sizes are set at Close.
class TWavWriter {
public:
    bool Open(const std::string& path, int sampleRate);
    bool Write(const int16_t* interleaved, std::size_t frames);
    bool Close();
    ~TWavWriter();
    uint64_t Frames() const { return frames_; }

private:
    std::FILE* f_ = nullptr;
    uint64_t frames_ = 0;
    bool ok_ = true;
};

}  // namespace sonaro
