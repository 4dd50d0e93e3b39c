#include "RevoicePath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "FileIO.h"

namespace sonaro {

namespace fs = std::filesystem;

std::string UserConfigFolder() {
#ifdef _WIN32
    if (const char* appData = std::getenv("APPDATA")) return std::string(appData) + "\\Sonaro\\";
    return {};
#else
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/sonaro/";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/sonaro/";
    return {};
#endif
}

namespace {
// A folder is writable when a file can be created in it.
bool Writable(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    fs::path probe = folder / ".sonaro-write-test";
    std::vector<uint8_t> none;
    if (WriteFileAtomically(probe.string(), none) != IoResult::Ok) return false;
    fs::remove(probe, ec);
    return true;
}
}  // namespace

std::string RevoiceIniPath(const std::string& programFolder, const std::string& userFolder) {
    const std::string shipped = programFolder + "revoice.ini";
    if (Writable(PathFromUtf8(programFolder.empty() ? "." : programFolder)) || userFolder.empty()) return shipped;
    const std::string user = userFolder + "revoice.ini";
    std::error_code ec;
    fs::path userPath = PathFromUtf8(user);
    if (!fs::exists(userPath, ec)) {
        fs::create_directories(PathFromUtf8(userFolder), ec);
        std::vector<uint8_t> bytes;
        if (ReadWholeFile(shipped, bytes, 16u * 1024u * 1024u) == IoResult::Ok) WriteFileAtomically(user, bytes);
    }
    return user;
}

}  // namespace sonaro
