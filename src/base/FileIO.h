// Whole-file reading and atomic writing, in plain C++ for every platform.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sonaro {

// A path from a UTF-8 string, the encoding the program keeps file names in.
std::filesystem::path PathFromUtf8(const std::string& utf8);

// The name part of a path, without its folder.
std::string FileNamePart(const std::string& path);

enum class IoResult { Ok, NoAccess, TooLarge, Failed };

// Why the system refused a write, from its error number, so that the user can
// be told what to do about it.
enum class IoReason { None, NoPermission, NoFolder, DiskFull, Other };
IoReason IoReasonOf(int systemError);

// Reads the whole file; refuses files larger than `maxSize` bytes.
IoResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::uintmax_t maxSize);

// Writes `bytes` to a new file beside `path`, flushes it to the disk and only
// then puts it in the place of `path`. On any failure the old file is untouched
// and no temporary file is left behind. NoAccess: the file or its folder cannot
// be written; Failed: writing or replacing failed.
IoResult WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);
// The same for a file made of several pieces written one after another.
struct ByteSpan {
    const uint8_t* data;
    std::size_t size;
};
// `why`, when given, gets the reason of a failure (None on success).
IoResult WriteFileAtomically(const std::string& path, const std::vector<ByteSpan>& pieces, IoReason* why = nullptr);

// Asks the system to back a large buffer with huge pages where it can: a big
// song touches tens of megabytes at once, and small pages make that cost more
// than the work. Only a hint; it does nothing where not supported.
void HugePageHint(const void* data, std::size_t bytes);

}  // namespace sonaro
