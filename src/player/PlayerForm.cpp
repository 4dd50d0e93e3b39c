#include "PlayerForm.h"

#include <algorithm>

#include "MessageFormat.h"
#include "Saturate.h"
#include "StringTable.h"
#include "TimeMap.h"

namespace sonaro {

namespace {

constexpr int kHold1 = 64;
constexpr int kSostenuto = 66;
constexpr int kAllSoundOff = 120;
constexpr int kAllNotesOff = 123;

// Microseconds of one beat: integer shifts of the tempo, like the ticks.
int64_t BeatMicros(int64_t tempo, int32_t power) {
    return BeatTicksOf(tempo, power);
}

// The beats and the denominator power of a time signature the meter walks can
// use: some beats, each of some ticks. Anything else would divide by zero, so
// it is passed over everywhere. Each element is loaded once: the window may
// write them while the timer reads.
bool MeterOf(const TEventTab& e, int64_t ppqn, int32_t& beats, int32_t& power) {
    if (CodeRelaxed(e) != kMetaTimeSig || e.size() < 5 || LoadRelaxed(e, 2) < 2) return false;
    beats = LoadRelaxed(e, 3);
    power = LoadRelaxed(e, 4);
    return beats > 0 && BeatTicksOf(ppqn, power) > 0;
}

// Microseconds per quarter of a tempo record; 0 when it carries none. A tempo
// of 0 would stop the song clock, so it counts as none as well.
int64_t TempoOf(const TEventTab& e) {
    if (CodeRelaxed(e) != kMetaTempo || e.size() < 6 || LoadRelaxed(e, 2) < 3) return 0;
    return TempoFromBytes(LoadRelaxed(e, 3), LoadRelaxed(e, 4), LoadRelaxed(e, 5));
}

}  // namespace

TPlayerHiden::TPlayerHiden(TRdzen& song, TPlayerClock& clock, TPlayerChannel& channel)
    : song_(song), clock_(clock), channel_(channel) {
    for (auto& e : enabled_) e.store(true);
    longBuf_.reserve(256);
}

TPlayerHiden::~TPlayerHiden() {
    CloseOutput();
}

uint32_t TPlayerHiden::ChannelMask() const {
    uint32_t mask = 0;
    for (int k = 0; k < 16; ++k)
        if (enabled_[k].load(std::memory_order_relaxed)) mask |= 1u << k;
    return mask;
}

std::string TPlayerHiden::Text(int id, const std::string& arg) const {
    std::string t = LoadText(LanguageBase + id);
    if (t.empty()) t = LoadText(kEnglish + id);
    return FormatMessage(t, {arg});
}

void TPlayerHiden::Show(const std::string& text) {
    if (ShowMessage) ShowMessage(text);
}

// ---------------------------------------------------------------- output

void TPlayerHiden::OpenOutput(const std::string& name, TMidiDevices& devices) {
    if (output_) return;
    std::vector<TOutputEntry> list = devices.List();
    if (list.empty()) {
        Show(Text(kTextNoInstrument));
        return;
    }
    int device = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].Error.empty()) {
            // At most 128 characters, cut on a character boundary.
            std::string e = list[i].Error;
            if (e.size() > 128) {
                std::size_t cut = 128;
                while (cut > 0 && (static_cast<unsigned char>(e[cut]) & 0xC0) == 0x80) --cut;
                e.resize(cut);
            }
            song_.AddLog(e);
            continue;
        }
        if (list[i].Name == name) {
            device = static_cast<int>(i);
            break;
        }
    }
    std::string error;
    std::unique_ptr<TMidiSink> sink = devices.Open(device, error);
    if (!sink) {
        std::string line = Text(kTextOutputNotOpened, error);
        song_.AddLog(line);
        Show(line);
        return;
    }
    SetOutput(std::move(sink));
}

void TPlayerHiden::SetOutput(std::unique_ptr<TMidiSink> sink) {
    if (output_ || !sink) return;
    output_ = std::move(sink);
    sink_.store(output_.get(), std::memory_order_release);
}

// Waiting for the stopped state alone would wait forever while a song plays:
// nothing on this thread would ever stop it. So it stops playback itself.
void TPlayerHiden::CloseOutput() {
    StopAndWait();
    if (!output_) return;
    sink_.store(nullptr, std::memory_order_release);
    output_->Reset();
    output_.reset();
}

void TPlayerHiden::Send(uint32_t packed) {
    TMidiSink* s = sink_.load(std::memory_order_acquire);
    if (s && !s->ShortMessage(packed)) outputFailed_.store(true, std::memory_order_release);
}

void TPlayerHiden::SendToAll(int controller) {
    for (int ch = 0; ch < 16; ++ch) Send(PackShort(kControl | ch, controller, 0));
}

void TPlayerHiden::SendLong(const TEventTab& e) {
    TMidiSink* s = sink_.load(std::memory_order_acquire);
    if (!s) return;
    const int64_t n = std::min<int64_t>(LoadRelaxed(e, 2), static_cast<int64_t>(e.size()) - 3);
    if (n <= 0) return;  // a lone 0xF0 would only confuse the receiver
    longBuf_.clear();
    longBuf_.push_back(0xF0);
    for (int64_t k = 0; k < n; ++k) longBuf_.push_back(static_cast<uint8_t>(LoadRelaxed(e, 3 + k)));
    if (!s->LongMessage(longBuf_.data(), longBuf_.size())) outputFailed_.store(true, std::memory_order_release);
}

void TPlayerHiden::Notify(int code, int32_t param) {
    channel_.Post({PlayerNotify, code, param});
}

bool TPlayerHiden::PostCommand(int code) {
    return channel_.Post({PlayerCommand, code, 0});
}

void TPlayerHiden::ReportOutputFailure() {
    if (failureReported_ || !outputFailed_.load(std::memory_order_acquire)) return;
    failureReported_ = true;
    std::string why = output_ ? output_->Error() : std::string();
    std::string line = Text(kTextOutputDied, why.empty() ? OutputName() : why);
    song_.AddLog(line);
    Show(line);
}

// ---------------------------------------------------------------- commands

void TPlayerHiden::HandleCommand(int command, int32_t lParam) {
    switch (command) {
        case kCmdStart:
            Start(lParam);
            break;
        case kCmdChannel:
            Channel(lParam);
            break;
        case kCmdStop:
            Stop();
            break;
        case kCmdPause:
            Pause();
            break;
        case kCmdResume:
            Resume();
            break;
        case kCmdSpeedHalf:
            requestedSpeed_.store(0.5);
            break;
        case kCmdSpeedNormal:
            requestedSpeed_.store(1.0);
            break;
        case kCmdSpeedDouble:
            requestedSpeed_.store(2.0);
            break;
        case kCmdJump:
            if (pendingStart_.load(std::memory_order_acquire) == -1 && Playable()) Locate(lParam);
            break;
        default:
            break;
    }
    ReportOutputFailure();
}

bool TPlayerHiden::Playable() const {
    return song_.Loaded && !song_.Events.empty() && song_.Ppqn > 0;
}

void TPlayerHiden::Start(int32_t lParam) {
    if (!Playable()) return;
    const uint32_t low = static_cast<uint32_t>(lParam) & 0xFFFF;
    const uint32_t bar = static_cast<uint32_t>(lParam) >> 16;
    // One clock at most: a Start during a run ends that run first.
    const int running = PlayState();
    if (running != 0 && running != -1 && !clock_.KillTimer(running)) return;
    for (uint32_t k = 0; k < 16; ++k) enabled_[k].store(low == k || low >= 16, std::memory_order_relaxed);
    requestedSpeed_.store(1.0);
    outputFailed_.store(false);
    failureReported_ = false;
    Locate(bar);
    const int id = clock_.StartTimer(TimerPeriodMs, [this] { return TimerTick(); });
    if (id) {
        SetPlayState(id);
        Notify(kNotifyStarted, static_cast<int32_t>(ChannelMask()));
    } else if (running != 0) {
        // The old run is gone and no new one began.
        SetPlayState(0);
        Notify(kNotifyState, kStateStopped);
        SendToAll(kAllSoundOff);
    }
}

void TPlayerHiden::Channel(int32_t lParam) {
    const uint32_t ch = static_cast<uint32_t>(lParam) & 0xFFFF;
    if (ch > 15) return;
    const bool on = (static_cast<uint32_t>(lParam) >> 16) != 0;
    enabled_[ch].store(on, std::memory_order_relaxed);
    if (!on) Send(PackShort(kControl | static_cast<int>(ch), kAllNotesOff, 0));
    Notify(kNotifyChannels, static_cast<int32_t>(ChannelMask()));
}

void TPlayerHiden::Stop() {
    const int state = PlayState();
    if (state == 0 || state == -1) return;
    if (!clock_.KillTimer(state)) return;
    SetPlayState(0);
    Notify(kNotifyState, kStateStopped);
    SendToAll(kAllSoundOff);
}

void TPlayerHiden::Pause() {
    const int state = PlayState();
    if (state == 0 || state == -1) return;
    if (!clock_.KillTimer(state)) return;
    SetPlayState(-1);
    pauseStart_ = clock_.Now();
    Notify(kNotifyState, kStatePaused);
    if (SilentPause) {
        SendToAll(kHold1);
        SendToAll(kSostenuto);
        SendToAll(kAllNotesOff);
    }
}

void TPlayerHiden::Resume() {
    if (PlayState() != -1) return;
    // The time base moves before the timer starts: its first tick must not see
    // the pause as time that passed in the song.
    const double base = timeBase_.load();
    timeBase_.store(base + (clock_.Now() - pauseStart_), std::memory_order_release);
    const int id = clock_.StartTimer(TimerPeriodMs, [this] { return TimerTick(); });
    if (!id) {
        timeBase_.store(base, std::memory_order_release);
        return;
    }
    SetPlayState(id);
    Notify(kNotifyState, kStateResumed);
}

// The song counts the players holding it (playing or paused): while one does,
// edits that change the list's structure must not run.
void TPlayerHiden::SetPlayState(int state) {
    playState_.store(state, std::memory_order_release);
    const bool hold = state != 0;
    if (hold == holdsSong_) return;
    holdsSong_ = hold;
    song_.PlaybackHolds.fetch_add(hold ? 1 : -1, std::memory_order_acq_rel);
}

void TPlayerHiden::StopAndWait() {
    if (PlayState() == -1) HandleCommand(kCmdResume, 0);
    if (PlayState() == -1) {
        // Resume could not start the timer: nothing runs, so the stop is
        // finished here rather than waited for in vain.
        SetPlayState(0);
        Notify(kNotifyState, kStateStopped);
        SendToAll(kAllSoundOff);
        ReportOutputFailure();
        return;
    }
    HandleCommand(kCmdStop, 0);
    while (PlayState() != 0) {
        clock_.Sleep(10);
        HandleCommand(kCmdStop, 0);
    }
}

// Finds the first record of `bar` (from 1) with the tempo, meter and lyric
// count in force there, and publishes them to the timer by writing the
// pending start index last.
void TPlayerHiden::Locate(int64_t bar) {
    const std::vector<TEventTab>& ev = song_.Events;
    // The song's clock never runs back: a negative delta counts as 0 here.
    const TTimeMap map(ev, song_.Ppqn, TDeltaRule::NoNegative);
    const std::size_t last = ev.size() - 1;
    // The first record (the End of Track not counted) in the bar or after it;
    // what the records before it set is in force there.
    const std::size_t i = map.FirstAtOrAfter(map.TickOf(bar, 1), last);
    const TTimeMap::TMeter& meter = map.MeterBefore(i);
    const auto lyrics = std::count_if(ev.begin(), ev.begin() + static_cast<std::ptrdiff_t>(i),
                                      [](const TEventTab& e) { return e.Code() == kMetaLyric; });
    // Where that record lies; past the last bar, where the last record lies.
    TPosition at{1, 1, 0};
    if (last > 0) {
        const std::size_t j = i < last ? i : last - 1;
        at = TTimeMap::PositionIn(map.MeterBefore(j), map.Tick(j));
    }
    startTempo_ = map.TempoBefore(i);
    startNumerator_ = static_cast<int>(meter.beats);
    startPower_ = meter.power;
    const int64_t shownBar = std::clamp<int64_t>(at.bar, 0, 0xFFFF);
    startPosition_ = static_cast<int32_t>(static_cast<uint32_t>(shownBar << 16 | at.beat));
    startOffset_ = at.tick;
    startLyrics_ = Clamp32(lyrics);
    pendingStart_.store(static_cast<int>(i), std::memory_order_release);
}

// ---------------------------------------------------------------- timer thread

double TPlayerHiden::TimerTick() {
    if (PlayState() == 0) return kNever;
    const double now = clock_.Now();
    const std::vector<TEventTab>& ev = song_.Events;
    const int pending = pendingStart_.load(std::memory_order_acquire);
    if (pending >= 0) {
        // Ticks never overlap (one timer thread), so the dispatcher is idle here.
        timeBase_.store(now, std::memory_order_release);
        SendToAll(kHold1);
        SendToAll(kSostenuto);
        SendToAll(kAllNotesOff);
        Notify(kNotifyPosition, startPosition_);
        Notify(kNotifyLyricCount, startLyrics_);
        tempo_ = startTempo_;
        usPerTick_ = static_cast<double>(tempo_) / song_.Ppqn;
        speedInEffect_ = 1.0;
        due_ = static_cast<double>(startOffset_) * usPerTick_ / 1000.0;
        numerator_ = startNumerator_;
        power_ = startPower_;
        usPerBeat_ = BeatMicros(tempo_, power_);
        beatPhase_ = 0;
        prevElapsed_ = 0;
        current_ = static_cast<std::size_t>(pending);
        stopPosted_ = false;
        pendingStart_.store(-1, std::memory_order_release);
    }

    const double elapsed = now - timeBase_.load(std::memory_order_relaxed);
    Dispatch(elapsed);
    const double diff = elapsed - prevElapsed_;
    prevElapsed_ = elapsed;

    // The song clock runs twice as fast or half as fast by moving `due`.
    if (speedInEffect_ > 1)
        due_ -= diff;
    else if (speedInEffect_ < 1)
        due_ += speedInEffect_ * diff;

    beatPhase_ += diff;
    if (usPerBeat_ > 0) {
        const double beat = static_cast<double>(usPerBeat_) / (speedInEffect_ * 1000.0);
        if (beatPhase_ >= beat) {
            Notify(kNotifyBeat, numerator_);
            Notify(kNotifyBeatPower, power_);
            beatPhase_ -= beat;
            const double requested = requestedSpeed_.load(std::memory_order_relaxed);
            if (requested != speedInEffect_) {
                beatPhase_ *= speedInEffect_ / requested;
                speedInEffect_ = requested;
            }
        }
    }

    // A dead output ends the run the way the end of the song does.
    if (outputFailed_.load(std::memory_order_acquire) && !stopPosted_) stopPosted_ = PostCommand(kCmdStop);

    // At normal speed the next event's due time is exact: wake for it.
    if (current_ + 1 < ev.size() && speedInEffect_ == 1.0)
        return timeBase_.load(std::memory_order_relaxed) + due_ + 0.001;
    return kNever;
}

void TPlayerHiden::Dispatch(double elapsed) {
    if (!idle_) return;
    idle_ = false;
    const std::vector<TEventTab>& ev = song_.Events;
    const std::size_t last = ev.empty() ? 0 : ev.size() - 1;
    uint32_t mask = 0;
    while (current_ < last && elapsed > due_) {
        // Values are loaded relaxed: the window may write inside records meanwhile.
        const TEventTab& e = ev[current_];
        const int32_t code = CodeRelaxed(e);
        if (code >= 0x80 && code <= 0x9F) {
            const int ch = code & 0x0F;
            const int32_t velocity = LoadRelaxed(e, 3);
            if (code >= kNoteOn && velocity > 0) mask |= 1u << ch;
            if (enabled_[ch].load(std::memory_order_relaxed)) Send(PackShort(code, LoadRelaxed(e, 2), velocity));
        } else if (code >= kPolyPressure && code <= 0xEF) {
            Send(PackShort(code, LoadRelaxed(e, 2), LoadRelaxed(e, 3)));
        } else if (code == kSysEx) {
            SendLong(e);
        } else if (code == kMetaLyric) {
            Notify(kNotifyLyric, 0);
        } else if (code == kMetaTempo) {
            ApplyTempo(e);
        } else if (code == kMetaTimeSig) {
            ApplyMeter(e);
        }
        ++current_;
        due_ += static_cast<double>(LoadRelaxed(ev[current_], 0)) * usPerTick_ / 1000.0;
    }
    // A run of empty masks carries nothing new after the first one.
    if (mask != 0 || lastMask_ != 0) Notify(kNotifyActivity, static_cast<int32_t>(mask));
    lastMask_ = mask;
    if (current_ >= last && !stopPosted_) stopPosted_ = PostCommand(kCmdStop);
    idle_ = true;
}

void TPlayerHiden::ApplyTempo(const TEventTab& e) {
    const int64_t t = TempoOf(e);
    if (t == 0) return;
    const int64_t old = usPerBeat_;
    tempo_ = t;
    usPerTick_ = static_cast<double>(t) / song_.Ppqn;
    usPerBeat_ = BeatMicros(t, power_);
    beatPhase_ = old > 0 ? beatPhase_ * static_cast<double>(usPerBeat_) / static_cast<double>(old) : 0.0;
}

void TPlayerHiden::ApplyMeter(const TEventTab& e) {
    int32_t beats = 0, power = 0;
    if (!MeterOf(e, song_.Ppqn, beats, power)) return;
    const int64_t old = usPerBeat_;
    numerator_ = beats;
    power_ = power;
    usPerBeat_ = BeatMicros(tempo_, power_);
    beatPhase_ = old > 0 ? beatPhase_ * static_cast<double>(usPerBeat_) / static_cast<double>(old) : 0.0;
}

}  // namespace sonaro
