/*
 * Reads whole files into byte vectors and replaces files by writing a temporary file in the
 * target's folder, flushing it to the disk and renaming it over the target. Every path arrives as
 * a UTF-8 string and goes through PathFromUtf8, and OpenFile uses the wide-character open on
 * Windows so that non-ASCII names are kept. WriteFileAtomically records the first system error
 * number of its run and turns it into the caller's IoReason through IoReasonOf only when it
 * returns a failure. ReadWholeFile calls HugePageHint on its freshly reserved buffer before
 * filling it.
 */
#include "FileIO.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace sonaro {

namespace fs = std::filesystem;

fs::path PathFromUtf8(const std::string& utf8) {
    // Reinterpreting the bytes as char8_t makes filesystem::path decode them as UTF-8 instead of
    // the native narrow encoding, which on Windows is the ANSI code page.
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string FileNamePart(const std::string& path) {
    // Both separators are searched, so "a/b\\c.mid" gives "c.mid" on any platform; a path ending
    // in a separator gives an empty name.
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

namespace {

std::FILE* OpenFile(const fs::path& p, const char* mode) {
#ifdef _WIN32
    // The mode is ASCII (such as "rb"), so widening it byte by byte gives the same mode as a wide
    // string.
    std::wstring wmode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(p.c_str(), wmode.c_str());
#else
    return std::fopen(p.c_str(), mode);
#endif
}

bool FlushToDisk(std::FILE* f) {
    // fflush moves the stdio buffer into the system, and fsync or _commit then pushes the system's
    // cache to the device; skipping the first step would leave buffered bytes out of what is
    // synced.
    if (std::fflush(f) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

}  // namespace

void HugePageHint(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = 2u * 1024u * 1024u;
    // A buffer under two huge pages may hold no whole aligned huge page, so it is left alone.
    if (bytes < 2 * kHuge) return;
    // begin rounds the start up and end rounds the end down to 2 MiB: data at 1 MiB with 5 MiB
    // gives begin 2 MiB, end 6 MiB, so 4 MiB are advised. The madvise result is ignored because it
    // is only a hint.
    std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

IoResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::uintmax_t maxSize) {
    out.clear();
    fs::path p = PathFromUtf8(path);
    std::error_code ec;
    // On POSIX systems fopen can succeed on a directory, so a folder is refused before opening.
    if (fs::is_directory(p, ec)) return IoResult::NoAccess;
    std::FILE* f = OpenFile(p, "rb");
    if (!f) return IoResult::NoAccess;
    IoResult result = IoResult::Ok;
    std::uintmax_t size = fs::file_size(p, ec);
    if (ec) {
        result = IoResult::NoAccess;
    } else if (size > maxSize) {
        result = IoResult::TooLarge;
    } else {
        // The hint is given on the reserved capacity before resize zero-fills it, so the pages are
        // advised before they are first touched.
        out.reserve(static_cast<std::size_t>(size));
        HugePageHint(out.data(), out.capacity());
        out.resize(static_cast<std::size_t>(size));
        // An empty file skips fread and returns Ok with an empty vector.
        std::size_t got = size ? std::fread(out.data(), 1, out.size(), f) : 0;
        // A short read, such as a file shrinking between file_size and fread, clears the output. A
        // file that grew is read only up to the earlier size.
        if (got != out.size()) {
            out.clear();
            result = IoResult::NoAccess;
        }
    }
    std::fclose(f);
    return result;
}

IoResult WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteFileAtomically(path, std::vector<ByteSpan>{{bytes.data(), bytes.size()}});
}

IoReason IoReasonOf(int systemError) {
    // ENOENT and ENOTDIR mean a folder on the way is missing, as when the temporary file cannot be
    // created in an absent folder. EDQUOT is matched only where the platform defines it.
    switch (systemError) {
        case 0:
            return IoReason::None;
        case EACCES:
        case EPERM:
        case EROFS:
            return IoReason::NoPermission;
        case ENOENT:
        case ENOTDIR:
            return IoReason::NoFolder;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return IoReason::DiskFull;
        default:
            return IoReason::Other;
    }
}

IoResult WriteFileAtomically(const std::string& path, const std::vector<ByteSpan>& pieces, IoReason* why) {
    IoReason none = IoReason::None;
    // Without `why`, reason binds to a local so the code below can assign it unconditionally.
    IoReason& reason = why ? *why : none;
    reason = IoReason::None;
    // The first error the system reported is the one the user can act on.
    int error = 0;
    auto note = [&error](int e) {
        // Only the first failure is kept; a failure that left errno at zero is recorded as EIO so
        // that a later error cannot take its place.
        if (!error) error = e ? e : EIO;
    };
    auto fail = [&](IoResult r) {
        // When nothing was noted, EIO maps to IoReason::Other.
        reason = IoReasonOf(error ? error : EIO);
        return r;
    };
    fs::path target = PathFromUtf8(path);
    std::error_code ec;
    bool exists = fs::exists(target, ec);
    if (exists) {
        if (fs::is_directory(target, ec)) {
            note(EISDIR);
            return fail(IoResult::NoAccess);
        }
        // Respect a write-protected file: replacing it by renaming would not ask.
        errno = 0;
        // "r+b" asks for write access without truncating, so a read-only target fails here and
        // keeps its contents.
        std::FILE* probe = OpenFile(target, "r+b");
        if (!probe) {
            note(errno);
            return fail(IoResult::NoAccess);
        }
        std::fclose(probe);
    }
    fs::path folder = target.parent_path();
    std::random_device rd;
    std::FILE* f = nullptr;
    fs::path tmp;
    // Up to 16 random names are tried; if all of them exist the loop ends with no file and returns
    // Failed with reason Other.
    for (int attempt = 0; attempt < 16 && !f; ++attempt) {
        // The temporary file sits in the target's own folder, named like
        // "song.mid.sonaro-123456789.tmp", so the rename stays on one file system.
        tmp = folder / (target.filename().u8string() + u8".sonaro-" +
                        fs::path(std::to_string(rd() % 1000000000u)).u8string() + u8".tmp");
        if (fs::exists(tmp, ec)) continue;
        errno = 0;
        f = OpenFile(tmp, "wb");
        // An open failure points at the folder itself, so no other name is tried.
        if (!f) {
            note(errno);
            return fail(IoResult::NoAccess);
        }
    }
    if (!f) return fail(IoResult::Failed);
    bool ok = true;
    errno = 0;
    // Zero-length pieces are skipped; later pieces are still written after a failed one, but only
    // the first error is kept.
    for (const ByteSpan& piece : pieces)
        if (piece.size && std::fwrite(piece.data, 1, piece.size, f) != piece.size) {
            note(errno);
            ok = false;
        }
    if (!FlushToDisk(f)) {
        note(errno);
        ok = false;
    }
    if (std::fclose(f) != 0) {
        note(errno);
        ok = false;
    }
    // The old file's permissions are copied to the new one so that the replacement keeps them;
    // errors here are ignored.
    if (ok && exists) fs::permissions(tmp, fs::status(target, ec).permissions(), ec);
    if (ok) {
        fs::rename(tmp, target, ec);
        if (ec) note(ec.value());
        ok = !ec;
    }
    if (!ok) {
        // Any failure after the temporary file was created removes it, so the target is left as it
        // was.
        fs::remove(tmp, ec);
        return fail(IoResult::Failed);
    }
    return IoResult::Ok;
}

}  // namespace sonaro
