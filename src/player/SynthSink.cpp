#include "SynthSink.h"

#include <fluidsynth.h>

#if defined(__linux__) && defined(SONARO_HAVE_ALSA)
#include <alsa/asoundlib.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>

namespace sonaro {

namespace {

// FluidSynth reports through a global log; errors are kept for the message of
// a failed open, everything else (a missing voice while playing) stays quiet.
std::mutex gLogMu;
std::string gLastError;

void KeepError(int, const char* message, void*) {
    std::lock_guard<std::mutex> lock(gLogMu);
    gLastError = message ? message : "";
}

#if defined(__linux__) && defined(SONARO_HAVE_ALSA)
// alsa-lib prints its complaints itself; a missing sound card is no news here.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

void QuietLog() {
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__linux__) && defined(SONARO_HAVE_ALSA)
        snd_lib_error_set_handler(QuietAlsa);
#endif
        fluid_set_log_function(FLUID_PANIC, KeepError, nullptr);
        fluid_set_log_function(FLUID_ERR, KeepError, nullptr);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

std::string TakeError() {
    std::lock_guard<std::mutex> lock(gLogMu);
    return std::exchange(gLastError, {});
}

std::string WithReason(std::string text) {
    std::string why = TakeError();
    return why.empty() ? text : text + ": " + why;
}

}  // namespace

std::string FindSoundFont() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (const char* chosen = std::getenv("SONARO_SOUNDFONT")) return fs::is_regular_file(chosen, ec) ? chosen : "";
    std::vector<std::string> candidates = {
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",    "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf3/default-GM.sf3",    "/usr/share/soundfonts/FluidR3_GM.sf2",
        "/usr/share/soundfonts/default.sf2",       "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/local/share/soundfonts/default.sf2",
    };
    if (const char* home = std::getenv("HOME"))
        candidates.push_back(std::string(home) + "/.local/share/soundfonts/default.sf2");
    for (const std::string& c : candidates)
        if (fs::is_regular_file(c, ec)) return c;
    return "";
}

struct TSynthSink::Impl {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    ~Impl() {
        if (driver) delete_fluid_audio_driver(driver);
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

std::unique_ptr<TSynthSink> TSynthSink::Open(const TSynthOptions& o, std::string& error) {
    QuietLog();
    if (o.SoundFont.empty()) {
        error = "no General MIDI SoundFont was found (package fluid-soundfont-gm)";
        return nullptr;
    }
    std::unique_ptr<TSynthSink> s(new TSynthSink());
    s->impl_ = std::make_unique<Impl>();
    s->sampleRate_ = o.SampleRate;
    Impl& m = *s->impl_;
    m.settings = new_fluid_settings();
    if (!m.settings) {
        error = WithReason("the synth could not be set up");
        return nullptr;
    }
    fluid_settings_setnum(m.settings, "synth.sample-rate", o.SampleRate);
    fluid_settings_setnum(m.settings, "synth.gain", 0.2);  // dense arrangements stay clear of clipping
    // Rendering may load each sample when a voice first needs it; playing may
    // not, or a program change would read the disk on the timer thread.
    if (o.Audio == "none") fluid_settings_setint(m.settings, "synth.dynamic-sample-loading", 1);
    m.synth = new_fluid_synth(m.settings);
    if (!m.synth) {
        error = WithReason("the synth could not be set up");
        return nullptr;
    }
    if (fluid_synth_sfload(m.synth, o.SoundFont.c_str(), 1) == FLUID_FAILED) {
        error = WithReason("the SoundFont " + o.SoundFont + " could not be loaded");
        return nullptr;
    }
    if (o.Audio == "none") return s;

    std::vector<std::string> drivers;
    if (o.Audio == "file") {
        fluid_settings_setstr(m.settings, "audio.file.name", o.WavFile.c_str());
        fluid_settings_setstr(m.settings, "audio.file.type", "wav");
        fluid_settings_setstr(m.settings, "audio.file.format", "s16");
        drivers = {"file"};
    } else if (!o.Audio.empty()) {
        drivers = {o.Audio};
    } else {
        drivers = {"pulseaudio", "alsa", "jack", "oss"};
    }
#ifndef _WIN32
    // A JACK server is used when one runs, never started for us.
    setenv("JACK_NO_START_SERVER", "1", 1);
#endif
    fluid_settings_setint(m.settings, "audio.jack.autoconnect", 1);
    std::string tried;
    for (const std::string& d : drivers) {
        fluid_settings_setstr(m.settings, "audio.driver", d.c_str());
        TakeError();
        m.driver = new_fluid_audio_driver(m.settings, m.synth);
        if (m.driver) return s;
        tried += (tried.empty() ? "" : ", ") + d;
    }
    TakeError();  // it would only speak of the last driver tried
    error = "the built-in synth has no audio output (tried " + tried + ")";
    return nullptr;
}

TSynthSink::~TSynthSink() = default;

bool TSynthSink::ShortMessage(uint32_t packed) {
    fluid_synth_t* sy = impl_->synth;
    const int ch = packed & 0x0F;
    const int d1 = (packed >> 8) & 0x7F;
    const int d2 = (packed >> 16) & 0x7F;
    switch (packed & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(sy, ch, d1);
            break;
        case 0x90:
            if (d2 == 0)
                fluid_synth_noteoff(sy, ch, d1);
            else
                fluid_synth_noteon(sy, ch, d1, d2);
            break;
        case 0xA0:
            fluid_synth_key_pressure(sy, ch, d1, d2);
            break;
        case 0xB0:
            fluid_synth_cc(sy, ch, d1, d2);
            break;
        case 0xC0:
            fluid_synth_program_change(sy, ch, d1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(sy, ch, d1);
            break;
        case 0xE0:
            fluid_synth_pitch_bend(sy, ch, d1 | d2 << 7);
            break;
        default:
            break;
    }
    // A voice the SoundFont lacks is no fault of the output.
    return true;
}

bool TSynthSink::LongMessage(const uint8_t* data, std::size_t size) {
    if (size < 2 || data[0] != 0xF0) return true;
    std::size_t n = size - 1;
    if (data[size - 1] == 0xF7) --n;
    fluid_synth_sysex(impl_->synth, reinterpret_cast<const char*>(data + 1), static_cast<int>(n), nullptr, nullptr,
                      nullptr, 0);
    return true;
}

void TSynthSink::Reset() {
    for (int ch = 0; ch < 16; ++ch) {
        fluid_synth_cc(impl_->synth, ch, 64, 0);
        fluid_synth_cc(impl_->synth, ch, 66, 0);
    }
    fluid_synth_all_sounds_off(impl_->synth, -1);
}

void TSynthSink::Render(int16_t* out, int frames) {
    if (frames > 0) fluid_synth_write_s16(impl_->synth, frames, out, 0, 2, out, 1, 2);
}

// ---------------------------------------------------------------- WAV

namespace {
void Le(std::FILE* f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}
}  // namespace

bool TWavWriter::Open(const std::string& path, int sampleRate) {
    f_ = std::fopen(path.c_str(), "wb");
    if (!f_) return false;
    frames_ = 0;
    ok_ = true;
    std::fwrite("RIFF", 1, 4, f_);
    Le(f_, 0, 4);
    std::fwrite("WAVEfmt ", 1, 8, f_);
    Le(f_, 16, 4);
    Le(f_, 1, 2);  // PCM
    Le(f_, 2, 2);  // stereo
    Le(f_, static_cast<uint32_t>(sampleRate), 4);
    Le(f_, static_cast<uint32_t>(sampleRate) * 4, 4);
    Le(f_, 4, 2);
    Le(f_, 16, 2);
    std::fwrite("data", 1, 4, f_);
    Le(f_, 0, 4);
    ok_ = !std::ferror(f_);
    return ok_;
}

bool TWavWriter::Write(const int16_t* interleaved, std::size_t frames) {
    if (!f_ || !ok_) return false;
    std::vector<uint8_t> bytes(frames * 4);
    for (std::size_t i = 0; i < frames * 2; ++i) {
        const auto v = static_cast<uint16_t>(interleaved[i]);
        bytes[2 * i] = static_cast<uint8_t>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) ok_ = false;
    frames_ += frames;
    ok_ = ok_ && !std::ferror(f_);
    return ok_;
}

bool TWavWriter::Close() {
    if (!f_) return false;
    const uint64_t data = frames_ * 4;
    bool ok = ok_ && data <= 0xFFFFFFFFu - 36;
    if (ok) {
        ok = std::fseek(f_, 4, SEEK_SET) == 0;
        Le(f_, static_cast<uint32_t>(36 + data), 4);
        ok = ok && std::fseek(f_, 40, SEEK_SET) == 0;
        Le(f_, static_cast<uint32_t>(data), 4);
        ok = ok && !std::ferror(f_);
    }
    ok = (std::fclose(f_) == 0) && ok;
    f_ = nullptr;
    return ok;
}

TWavWriter::~TWavWriter() {
    if (f_) std::fclose(f_);
}

}  // namespace sonaro
