// The outputs of this computer: the RtMidi ports and the built-in synth, which
// also stands in for the MIDI mapper.
#pragma once

#include <string>
#include <vector>

#include "MidiSink.h"
#include "RdzenClass.h"
#include "SynthSink.h"

namespace sonaro {

class TSystemOutputs : public TMidiDevices {
public:
    // The synth's SoundFont is looked for when `synth` names none.
    explicit TSystemOutputs(TSynthOptions synth = {});
    std::vector<TOutputEntry> List() override;
    std::unique_ptr<TMidiSink> Open(int index, std::string& error) override;

private:
    struct Target {
        int Api;  // an RtMidi::Api; -1 for the synth
        std::string Name;
    };
    std::vector<Target> targets_;
    TSynthOptions synth_;
};

struct TRenderOptions {
    int32_t Start = 1 << 16 | 16;  // the Start command's lParam
    int SpeedCommand = 0;          // 50, 60 or 70; 0 for none
    int SampleRate = 44100;
    std::string SoundFont;  // looked for when empty
};

// Plays the song through the player on a hand-moved clock into the built-in
// synth and writes what it sounds like as a WAV file, as fast as the synth
// renders. On failure returns false with `error` set.
bool RenderSong(TRdzen& song, const std::string& wavPath, const TRenderOptions& options, std::string& error,
                double* seconds = nullptr);

}  // namespace sonaro
