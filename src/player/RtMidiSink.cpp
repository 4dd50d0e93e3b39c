#include "RtMidiSink.h"

#include <RtMidi.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#ifdef __UNIX_JACK__
#include <jack/jack.h>
#endif
#ifdef __linux__
#include <unistd.h>
#endif

namespace sonaro {

namespace {

constexpr const char* kClientName = "Sonaro";
constexpr const char* kPortName = "Sonaro out";
// Half of RtMidi's JACK ring: the most we let wait there.
constexpr std::size_t kJackLimit = 8 * 1024;

// Collects what RtMidi reports instead of letting it print or throw.
void Collect(RtMidiError::Type, const std::string& text, void* out) {
    *static_cast<std::string*>(out) = text;
}

}  // namespace

#ifdef __UNIX_JACK__

namespace {
void Quiet(const char*) {}
}  // namespace

// RtMidi's JACK output waits, spinning, until its ring of 16 KB has room, and
// only the server's process cycle empties it: with a dead or stalled server a
// send would never return. A client of our own counts the server's cycles and
// notices its shutdown, so the sink can refuse instead of waiting for ever.
class TJackWatch {
public:
    static std::unique_ptr<TJackWatch> Create() {
        jack_set_error_function(Quiet);
        jack_set_info_function(Quiet);
        jack_status_t status;
        jack_client_t* c = jack_client_open("Sonaro watch", JackNoStartServer, &status);
        if (!c) return nullptr;
        std::unique_ptr<TJackWatch> w(new TJackWatch(c));
        jack_set_process_callback(c, &TJackWatch::Process, w.get());
        jack_on_shutdown(c, &TJackWatch::Shutdown, w.get());
        if (jack_activate(c) != 0) return nullptr;
        return w;
    }
    ~TJackWatch() {
        if (!dead_.load()) jack_deactivate(client_);
        jack_client_close(client_);
    }
    bool Dead() const { return dead_.load(std::memory_order_acquire); }
    uint64_t Cycles() const { return cycles_.load(std::memory_order_acquire); }

private:
    explicit TJackWatch(jack_client_t* c) : client_(c) {}
    static int Process(jack_nframes_t, void* self) {
        static_cast<TJackWatch*>(self)->cycles_.fetch_add(1, std::memory_order_release);
        return 0;
    }
    static void Shutdown(void* self) { static_cast<TJackWatch*>(self)->dead_.store(true, std::memory_order_release); }
    jack_client_t* client_;
    std::atomic<uint64_t> cycles_{0};
    std::atomic<bool> dead_{false};
};

#else

class TJackWatch {
public:
    bool Dead() const { return false; }
    uint64_t Cycles() const { return 0; }
};

#endif

std::vector<int> MidiSystems() {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    std::vector<int> r;
    // Hardware first: a port of the sound system before a software one.
    for (RtMidi::Api a : {RtMidi::LINUX_ALSA, RtMidi::WINDOWS_MM, RtMidi::MACOSX_CORE, RtMidi::UNIX_JACK})
        for (RtMidi::Api c : apis)
            if (a == c) r.push_back(a);
    return r;
}

bool MidiSystemAvailable(int api) {
#ifdef __linux__
    if (api == RtMidi::LINUX_ALSA) return access("/dev/snd/seq", R_OK | W_OK) == 0;
#endif
#ifdef __UNIX_JACK__
    if (api == RtMidi::UNIX_JACK) {
        // Never start a server just to look at it.
        setenv("JACK_NO_START_SERVER", "1", 1);
        return TJackWatch::Create() != nullptr;
    }
#endif
    return true;
}

std::vector<TOutputEntry> MidiSystemPorts(int api) {
    std::vector<TOutputEntry> r;
    if (!MidiSystemAvailable(api)) return r;
    try {
        RtMidiOut out(static_cast<RtMidi::Api>(api), kClientName);
        std::string err;
        out.setErrorCallback(&Collect, &err);
        const unsigned n = out.getPortCount();
        for (unsigned i = 0; i < n; ++i) {
            err.clear();
            std::string name = out.getPortName(i);
            if (!err.empty() || name.empty())
                r.push_back({"", err.empty() ? "MIDI output " + std::to_string(i) + " has no name" : err});
            else
                r.push_back({name, ""});
        }
    } catch (const std::exception&) {
        // A system that can not even be asked has no ports to offer.
    }
    return r;
}

std::unique_ptr<TRtMidiSink> TRtMidiSink::Open(int api, const std::string& port, std::string& error) {
    std::unique_ptr<TRtMidiSink> s(new TRtMidiSink());
    s->name_ = port;
#ifdef __UNIX_JACK__
    if (api == RtMidi::UNIX_JACK) {
        setenv("JACK_NO_START_SERVER", "1", 1);
        s->watch_ = TJackWatch::Create();
        if (!s->watch_) {
            error = "the JACK server is not running";
            return nullptr;
        }
    }
#endif
    try {
        s->out_ = std::make_unique<RtMidiOut>(static_cast<RtMidi::Api>(api), kClientName);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    s->out_->setErrorCallback([](RtMidiError::Type type, const std::string& text,
                                 void* self) { TRtMidiSink::OnError(static_cast<int>(type), text, self); },
                              s.get());
    // Ports come and go: look the name up again in this connection.
    const unsigned n = s->out_->getPortCount();
    unsigned index = n;
    for (unsigned i = 0; i < n && index == n; ++i)
        if (s->out_->getPortName(i) == port) index = i;
    if (index == n) {
        error = "no MIDI output called \"" + port + "\"";
        return nullptr;
    }
    s->lastError_.clear();
    s->out_->openPort(index, kPortName);
    if (!s->out_->isPortOpen()) {
        error = s->lastError_.empty() ? "the port refused the connection" : s->lastError_;
        return nullptr;
    }
    return s;
}

TRtMidiSink::~TRtMidiSink() {
    std::lock_guard<std::mutex> lock(mu_);
    // RtMidi's JACK port is taken away at once when it closes, with whatever
    // its ring still holds: the last messages (the reset) would be lost. Four
    // cycles after the last write the ring is empty and its contents delivered.
    if (watch_) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (!watch_->Dead() && watch_->Cycles() < lastWriteCycle_ + 4 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    out_.reset();
    watch_.reset();
}

// RtMidi calls back from inside our own calls, while mu_ is held.
void TRtMidiSink::OnError(int type, const std::string& text, void* self) {
    auto* s = static_cast<TRtMidiSink*>(self);
    if (type == RtMidiError::DEBUG_WARNING) return;
    s->lastError_ = text;
}

bool TRtMidiSink::Fail(std::string why) {
    if (!failed_.exchange(true)) error_ = std::move(why);
    return false;
}

std::string TRtMidiSink::Error() const {
    std::lock_guard<std::mutex> lock(mu_);
    return error_;
}

// Keeps what may sit in RtMidi's JACK ring below half its size. Once our watch
// has seen three more cycles, the server has emptied the ring at least once
// since the window began, so the ring holds at most this window and the
// previous one.
bool TRtMidiSink::MakeRoom(std::size_t need) {
    const auto fits = [&] {
        const uint64_t c = watch_->Cycles();
        if (c >= windowStart_ + 3) {
            previousBytes_ = windowBytes_;
            windowBytes_ = 0;
            windowStart_ = c;
        }
        return previousBytes_ + windowBytes_ + need <= kJackLimit;
    };
    if (watch_->Dead()) return Fail("the JACK server has shut down");
    if (!fits()) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        do {
            if (std::chrono::steady_clock::now() > deadline) return Fail("the JACK server does not take the MIDI data");
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (watch_->Dead()) return Fail("the JACK server has shut down");
        } while (!fits());
    }
    windowBytes_ += need;
    lastWriteCycle_ = watch_->Cycles();
    return true;
}

bool TRtMidiSink::Send(const uint8_t* data, std::size_t size) {
    if (failed_.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> lock(mu_);
    if (failed_.load()) return false;
    if (watch_) {
        const std::size_t need = size + sizeof(int);  // RtMidi stores a length before each message
        if (need > kJackLimit) return true;           // a dump too long for JACK, skipped as RtMidi would
        if (!MakeRoom(need)) return false;
    }
    lastError_.clear();
    try {
        out_->sendMessage(data, size);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    if (!lastError_.empty()) return Fail(lastError_);
    return true;
}

bool TRtMidiSink::ShortMessage(uint32_t packed) {
    const uint8_t b[3] = {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
                          static_cast<uint8_t>(packed >> 16)};
    return Send(b, ShortSize(packed));
}

bool TRtMidiSink::LongMessage(const uint8_t* data, std::size_t size) {
    return Send(data, size);
}

// Releases the pedals and every note on all channels.
void TRtMidiSink::Reset() {
    for (int ch = 0; ch < 16; ++ch)
        for (int cc : {64, 66, 120, 123}) ShortMessage(PackShort(0xB0 | ch, cc, 0));
}

}  // namespace sonaro
