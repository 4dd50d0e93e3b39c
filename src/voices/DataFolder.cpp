#include "DataFolder.h"

#include <filesystem>
#include <system_error>

#include "FileIO.h"

namespace sonaro {

namespace fs = std::filesystem;

std::string ProgramFolder(const char* argv0) {
#ifdef __linux__
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && self.has_parent_path()) return self.parent_path().string() + "/";
#endif
    std::string path = argv0 ? argv0 : "";
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string DataFolder(const std::string& programFolder) {
    std::error_code ec;
    const fs::path own = PathFromUtf8(programFolder.empty() ? "." : programFolder);
    if (fs::is_directory(own / "instrdef", ec)) return programFolder;
    const fs::path shared = (own / ".." / "share" / "sonaro").lexically_normal();
    if (fs::is_directory(shared / "instrdef", ec)) return (shared / "").string();
    return programFolder;
}

}  // namespace sonaro
