// The one adapter between the player and the windows: the player posts its
// notifications to Inbox() from any thread; they are decoded here, once, and
// reach the windows as typed signals on the main thread. Commands to the
// player are typed and queued the same way, so a window never runs the player
// inside its own handler. The bridge also keeps where playback is (bar and
// beat, counted from the player's beats), so that a window can show the bar
// before it stops playback.
#pragma once

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "PlayerForm.h"
#include "PlayerMessages.h"

namespace sonaro {
class TMidiDevices;
}

namespace sonaro::ui {

enum class TPlaySpeed { Half, Normal, Double };

class TPlayerBridge : public QObject {
    Q_OBJECT
public:
    // Start's channel for all channels together.
    static constexpr int kAllChannels = 16;

    explicit TPlayerBridge(QObject* parent = nullptr);
    // Where the player posts; never waits. For the player alone.
    TPlayerChannel& Inbox() { return inbox_; }
    // The player the commands go to and the system's outputs it opens.
    void Attach(TPlayerHiden* player, TMidiDevices* devices);

    // --- commands, queued: each runs on the main thread after the caller returns ---
    // From `bar` (from 1), `channel` alone (0..15) or all channels.
    void Start(int bar, int channel = kAllChannels);
    // Enables or mutes one channel's notes.
    void SetChannel(int channel, bool on);
    void Stop();
    void Pause();
    void Resume();
    void SetSpeed(TPlaySpeed speed);
    // To `bar` while playing.
    void Jump(int bar);
    // `bars` back from the bar playing when the command runs.
    void JumpBack(int bars);

    // --- at once, main thread ---
    // Stops from any state; on return the timer no longer touches the song.
    void StopAndWait();
    // 0 stopped, -1 paused, else playing.
    int PlayState() const;
    // Bit k set when channel k's notes are sent.
    uint32_t ChannelMask() const;
    // Where playback is, as the player last reported it; bar 1, beat 1 when stopped.
    int CurrentBar() const { return bar_; }
    int CurrentBeat() const { return beat_; }
    // A window about to stop playback asks on behalf of `window`, whose bar
    // field then shows the bar playing (BarAnswered), so that Play resumes there.
    void AskBar(const QObject* window);

    // --- the output ---
    // Opens the output called `name`, else the stand-in; nothing while one is open.
    void OpenOutput(const std::string& name);
    void CloseOutput();
    bool HasOutput() const;
    std::string OutputName() const;
    // The last failure of the output, for a message.
    std::string OutputError() const;
    // The outputs the system offers.
    TMidiDevices& Devices() { return *devices_; }
    // Previews sent straight to the output; false without one or when it fails.
    bool SendShort(uint32_t packed);
    bool SendLong(const uint8_t* data, std::size_t size);

    // --- settings ---
    void SetSilentPause(bool on);
    void SetLanguage(int languageBase);
    // Shows the player's messages to the user.
    void SetMessageHandler(std::function<void(const std::string&)> show);

signals:
    void Started(quint32 channelMask);
    void ChannelsChanged(quint32 channelMask);
    // Channels whose notes began in the last timer tick, muted or not.
    void Activity(quint32 noteMask);
    void Stopped();
    void Paused();
    void Resumed();
    // One beat passed: the numerator, then the denominator power of the meter in force.
    void Beat(int numerator);
    void BeatPower(int power);
    // Playback (re)starts at this bar and beat.
    void Restarted(int bar, int beat);
    void LyricPlayed();
    // Lyrics before the (re)start position.
    void LyricCount(int count);
    // CurrentBar or CurrentBeat changed.
    void PositionChanged(int bar, int beat);
    // The answer to AskBar: the window it was asked for and the bar playing.
    void BarAnswered(const QObject* window, int bar);

private:
    class TInbox : public TPlayerChannel {
    public:
        explicit TInbox(TPlayerBridge& bridge) : bridge_(bridge) {}
        bool Post(const TPlayerMessage& m) noexcept override;

    private:
        TPlayerBridge& bridge_;
    };
    void Queue(int command, int32_t param = 0);
    void Decode(int code, int32_t param);
    void SetPosition(int bar, int beat);

    TInbox inbox_{*this};
    TPlayerHiden* player_ = nullptr;
    TMidiDevices* devices_ = nullptr;
    // Main thread only.
    int bar_ = 1;
    int beat_ = 1;
    int beatsPerBar_ = 4;
};

}  // namespace sonaro::ui
