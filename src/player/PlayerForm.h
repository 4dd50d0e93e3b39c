// TPlayerHiden: the player. It sends the song's events to a MIDI output in
// time, driven by PlayerCommand messages and reporting by PlayerNotify
// messages. The transport commands, the output and StopAndWait belong to the
// main thread; the timer tick and the dispatcher run on the clock's timer.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MidiSink.h"
#include "PlayerClock.h"
#include "PlayerMessages.h"
#include "RdzenClass.h"

namespace sonaro {

// Relative string ids of the player's texts.
enum PlayerText : int {
    kTextNoInstrument = 980,     // "No MIDI instrument"
    kTextOutputNotOpened = 981,  // "The MIDI output could not be opened: %s"
    kTextOutputDied = 982,       // "The MIDI output stopped working: %s"
};

class TPlayerHiden {
public:
    TPlayerHiden(TRdzen& song, TPlayerClock& clock, TPlayerChannel& channel);
    ~TPlayerHiden();
    TPlayerHiden(const TPlayerHiden&) = delete;
    TPlayerHiden& operator=(const TPlayerHiden&) = delete;

    // --- the output (main thread) ---
    // Opens the output called `name` exactly, else the stand-in of the MIDI
    // mapper. Does nothing while an output is open.
    void OpenOutput(const std::string& name, TMidiDevices& devices);
    // Takes an output opened by the caller; ignored while one is open.
    void SetOutput(std::unique_ptr<TMidiSink> sink);
    // Stops playback, silences and releases the output.
    void CloseOutput();
    bool HasOutput() const { return output_ != nullptr; }
    // The open output, for previews sent straight from the windows; null when none.
    TMidiSink* Output() const { return output_.get(); }
    std::string OutputName() const { return output_ ? output_->Name() : std::string(); }

    // --- transport (main thread) ---
    // A PlayerCommand: `command` is its wParam, `lParam` its lParam.
    void HandleCommand(int command, int32_t lParam);
    // Stops from any state; on return the timer no longer touches the song.
    void StopAndWait();
    // 0 stopped, -1 paused, else playing (the timer identifier).
    int PlayState() const { return playState_.load(std::memory_order_acquire); }
    // Bit k set when channel k's notes are sent.
    uint32_t ChannelMask() const;

    // Settings, set on the main thread.
    bool SilentPause = false;
    int LanguageBase = 2000;
    // Period of the timer; events are also dispatched at their own due time.
    double TimerPeriodMs = 1.0;
    // Shows a message to the user (a message box in the windows).
    std::function<void(const std::string&)> ShowMessage;

    // Clock time at which song time 0 of the current run was taken.
    double TimeBase() const { return timeBase_.load(std::memory_order_acquire); }

private:
    // main thread
    void Start(int32_t lParam);
    void Channel(int32_t lParam);
    void Stop();
    void Pause();
    void Resume();
    void Locate(int64_t bar);
    void SetPlayState(int state);
    bool Playable() const;
    void ReportOutputFailure();
    void Show(const std::string& text);
    std::string Text(int id, const std::string& arg = {}) const;

    // timer thread
    double TimerTick();
    void Dispatch(double elapsed);
    void ApplyTempo(const TEventTab& e);
    void ApplyMeter(const TEventTab& e);
    void SendLong(const TEventTab& e);

    // either thread
    void Send(uint32_t packed);
    void SendToAll(int controller);
    void Notify(int code, int32_t param);
    bool PostCommand(int code);

    TRdzen& song_;
    TPlayerClock& clock_;
    TPlayerChannel& channel_;
    std::unique_ptr<TMidiSink> output_;
    std::atomic<TMidiSink*> sink_{nullptr};

    std::atomic<int> playState_{0};
    std::array<std::atomic<bool>, 16> enabled_;
    std::atomic<double> requestedSpeed_{1.0};
    std::atomic<double> timeBase_{0.0};
    std::atomic<bool> outputFailed_{false};
    bool failureReported_ = false;
    bool holdsSong_ = false;  // counted in song_.PlaybackHolds
    double pauseStart_ = 0;

    // Written by Locate on the main thread, published by pendingStart_.
    std::atomic<int> pendingStart_{-1};
    int64_t startTempo_ = 500000;
    int startNumerator_ = 4;
    int startPower_ = 2;
    int32_t startPosition_ = 0x10001;
    int64_t startOffset_ = 0;
    int32_t startLyrics_ = 0;

    // Timer thread only.
    std::size_t current_ = 0;
    double due_ = 0;
    int64_t tempo_ = 500000;
    double usPerTick_ = 0;
    int numerator_ = 4;
    int power_ = 2;
    int64_t usPerBeat_ = 500000;
    double beatPhase_ = 0;
    double prevElapsed_ = 0;
    double speedInEffect_ = 1.0;
    bool idle_ = true;
    bool stopPosted_ = false;
    uint32_t lastMask_ = 0;
    std::vector<uint8_t> longBuf_;
};

}  // namespace sonaro
