// A private JACK server on the dummy driver, for tests: no sound card, no
// real-time rights, a name of its own so that parallel tests never meet.
#pragma once

#include <fcntl.h>
#include <jack/jack.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace sonaro::test {

inline std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string candidate = p.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// The JACK client threads of this process are created by the calling thread
// and take its share of the processor: where allowed, a higher one.
inline void FavourThreadsCreatedFromHere() {
    setpriority(PRIO_PROCESS, 0, -15);
}

class JackServer {
public:
    // Starts jackd and waits until it takes clients; false with `why` set if not.
    bool Start(int periodFrames, std::string& why) {
        jackd_ = FindProgram("jackd");
        if (jackd_.empty()) {
            why = "jackd is not installed";
            return false;
        }
        name_ = "sonaro-test-" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        log_ = std::filesystem::temp_directory_path() / (name_ + ".log");
        const std::string period = std::to_string(periodFrames);
        // Everything the child needs is ready before the fork: between fork
        // and exec it may only make system calls.
        const int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            if (log >= 0) {
                dup2(log, 1);
                dup2(log, 2);
            }
            // The server ends with the test, even one that crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // Without real-time rights its threads are ordinary ones; where
            // allowed, a higher share keeps busy programs from delaying them.
            setpriority(PRIO_PROCESS, 0, -15);
            if (getppid() != parent) _exit(1);
            // Synchronous: each cycle waits for every client, so no client
            // running late on a busy machine loses its MIDI.
            execl(jackd_.c_str(), "jackd", "--no-realtime", "--sync", "-d", "dummy", "-r", "48000", "-p",
                  period.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (log >= 0) close(log);
        if (pid_ < 0) {
            why = "fork failed";
            return false;
        }
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        for (int i = 0; i < 200; ++i) {
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                why = "jackd ended at once:\n" + Log();
                return false;
            }
            if (jack_client_t* c = jack_client_open("sonaro-test-probe", JackNoStartServer, nullptr)) {
                jack_client_close(c);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        why = "jackd did not come up within 10 s:\n" + Log();
        Kill();
        return false;
    }
    // What the server wrote, for the message of a failed start.
    std::string Log() const {
        std::string text;
        if (FILE* f = std::fopen(log_.c_str(), "r")) {
            char buf[512];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
            std::fclose(f);
        }
        return text;
    }
    // Ends the server. SIGTERM lets it leave the shared registry: it has room
    // for eight servers, and the slot of a killed one with a name never used
    // again stays taken until the machine restarts.
    void Kill(int sig = SIGTERM) {
        if (pid_ <= 0) return;
        kill(pid_, sig);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // A server killed the hard way leaves its sockets and semaphores behind;
    // its name is ours alone, so its files can go.
    void RemoveLeftovers() {
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator("/dev/shm", ec)) {
            const std::string n = f.path().filename().string();
            if (n.find("_" + name_ + "_") != std::string::npos) std::filesystem::remove(f.path(), ec);
        }
    }
    ~JackServer() {
        Kill();
        RemoveLeftovers();
        std::error_code ec;
        std::filesystem::remove(log_, ec);
    }

private:
    std::string jackd_, name_;
    std::filesystem::path log_;
    pid_t pid_ = -1;
};

}  // namespace sonaro::test
