#include "SystemOutputs.h"

#include <cmath>

#include "PlayerForm.h"
#include "RtMidiSink.h"

namespace sonaro {

TSystemOutputs::TSystemOutputs(TSynthOptions synth) : synth_(std::move(synth)) {
    if (synth_.SoundFont.empty()) synth_.SoundFont = FindSoundFont();
}

std::vector<TOutputEntry> TSystemOutputs::List() {
    std::vector<TOutputEntry> entries;
    targets_.clear();
    for (int api : MidiSystems()) {
        for (TOutputEntry& e : MidiSystemPorts(api)) {
            targets_.push_back({api, e.Name});
            entries.push_back(std::move(e));
        }
    }
    if (!synth_.SoundFont.empty()) {
        targets_.push_back({-1, kSynthName});
        entries.push_back({kSynthName, ""});
    }
    return entries;
}

std::unique_ptr<TMidiSink> TSystemOutputs::Open(int index, std::string& error) {
    if (index >= 0 && static_cast<std::size_t>(index) < targets_.size() && targets_[index].Api >= 0)
        return TRtMidiSink::Open(targets_[index].Api, targets_[index].Name, error);
    return TSynthSink::Open(synth_, error);
}

bool RenderSong(TRdzen& song, const std::string& wavPath, const TRenderOptions& o, std::string& error,
                double* seconds) {
    TSynthOptions so;
    so.SoundFont = o.SoundFont.empty() ? FindSoundFont() : o.SoundFont;
    so.SampleRate = o.SampleRate;
    so.Audio = "none";
    std::unique_ptr<TSynthSink> synth = TSynthSink::Open(so, error);
    if (!synth) return false;
    TSynthSink& sy = *synth;

    TWavWriter wav;
    if (!wav.Open(wavPath, o.SampleRate)) {
        error = "can not write " + wavPath;
        return false;
    }
    TManualClock clock;
    TMessageQueue queue;
    TPlayerHiden player(song, clock, queue);
    player.SetOutput(std::move(synth));
    player.HandleCommand(kCmdStart, o.Start);
    if (player.PlayState() == 0) {
        wav.Close();
        error = "the song can not be played";
        return false;
    }
    if (o.SpeedCommand) player.HandleCommand(o.SpeedCommand, 0);

    // The clock moves to the next period of the timer or to the due time of
    // the next event, whichever comes first, rounded up to a whole sample;
    // the audio in between is rendered before the tick sends what fell due.
    const double rate = o.SampleRate;
    const double period = player.TimerPeriodMs;
    std::vector<int16_t> buf(2 * 1024);
    uint64_t frames = 0;
    double wish = kNever;
    TPlayerMessage m;
    // A song of more than a day is broken; stop rather than fill the disk.
    const uint64_t limit = static_cast<uint64_t>(rate) * 86400;
    while (player.PlayState() != 0) {
        const double now = clock.Now();
        double next = (std::floor(now / period) + 1) * period;
        if (wish > now && wish < next) next = wish;
        uint64_t target = static_cast<uint64_t>(std::ceil(next * rate / 1000.0));
        if (target <= frames) target = frames + 1;
        while (frames < target) {
            const int n = static_cast<int>(std::min<uint64_t>(target - frames, buf.size() / 2));
            sy.Render(buf.data(), n);
            if (!wav.Write(buf.data(), static_cast<std::size_t>(n))) {
                player.StopAndWait();
                wav.Close();
                error = "can not write " + wavPath;
                return false;
            }
            frames += static_cast<uint64_t>(n);
        }
        clock.Set(static_cast<double>(frames) * 1000.0 / rate);
        wish = clock.Tick();
        while (queue.Pop(m))
            if (m.Msg == PlayerCommand) player.HandleCommand(m.Code, m.Param);
        if (frames > limit) {
            player.StopAndWait();
            break;
        }
    }
    if (!wav.Close()) {
        error = "can not write " + wavPath;
        return false;
    }
    if (seconds) *seconds = static_cast<double>(frames) / rate;
    return true;
}

}  // namespace sonaro
