// Runs sonaro-cli as a user does and collects what it printed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace sonaro::test {

struct CliRun {
    int status;
    std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// `args` goes through the shell; messages in English.
inline CliRun RunCli(const std::string& args, const std::string& program = SONARO_CLI_PATH) {
    namespace fs = std::filesystem;
    const std::string base = (fs::temp_directory_path() / ("sonaro-cli-run-" + std::to_string(getpid()))).string();
    const std::string cmd = "LANG=C " + program + " " + args + " >" + base + ".out 2>" + base + ".err";
    const int rc = std::system(cmd.c_str());
    CliRun r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, Slurp(base + ".out"), Slurp(base + ".err")};
    fs::remove(base + ".out");
    fs::remove(base + ".err");
    return r;
}

}  // namespace sonaro::test
