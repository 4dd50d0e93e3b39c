// Hardware and software MIDI ports through RtMidi: the ALSA sequencer and JACK
// here, the same code for WinMM and CoreMIDI.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MidiSink.h"

class RtMidiOut;

namespace sonaro {

// The RtMidi systems this build looks at, in the order their ports are listed.
std::vector<int> MidiSystems();
// True when the system can be asked for ports without a complaint (the ALSA
// sequencer device exists, a JACK server runs).
bool MidiSystemAvailable(int api);
// The output ports of one system; a port whose name can not be read gives an
// entry with the error text.
std::vector<TOutputEntry> MidiSystemPorts(int api);

class TJackWatch;

class TRtMidiSink : public TMidiSink {
public:
    // Opens the port called `port` of system `api` (an RtMidi::Api).
    static std::unique_ptr<TRtMidiSink> Open(int api, const std::string& port, std::string& error);
    ~TRtMidiSink() override;

    bool ShortMessage(uint32_t packed) override;
    bool LongMessage(const uint8_t* data, std::size_t size) override;
    void Reset() override;
    std::string Name() const override { return name_; }
    std::string Error() const override;

private:
    TRtMidiSink() = default;
    bool Send(const uint8_t* data, std::size_t size);
    bool Fail(std::string why);
    bool MakeRoom(std::size_t need);
    static void OnError(int type, const std::string& text, void* self);

    std::unique_ptr<RtMidiOut> out_;
    std::unique_ptr<TJackWatch> watch_;
    std::string name_;
    mutable std::mutex mu_;
    std::string error_;      // first failure, kept
    std::string lastError_;  // what RtMidi reported during the current call
    std::atomic<bool> failed_{false};
    // Bytes written to JACK in the current and the previous window of cycles.
    uint64_t windowStart_ = 0;
    std::size_t windowBytes_ = 0;
    std::size_t previousBytes_ = 0;
    uint64_t lastWriteCycle_ = 0;
};

}  // namespace sonaro
