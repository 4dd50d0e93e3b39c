// Runs the fuzz target once on every file named on the command line (folders
// are walked), so the target also runs under g++ with the sanitizers, without
// libFuzzer. Fails when it finds nothing to run: a wrong path must not pass.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

namespace {

bool RunFile(const fs::path& p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    std::ifstream in(p, std::ios::binary);
    // Exactly the file's size, so that AddressSanitizer sees any read past its end.
    std::vector<uint8_t> bytes(ec ? 0 : static_cast<std::size_t>(size));
    if (ec || !in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        std::fprintf(stderr, "cannot read %s\n", p.string().c_str());
        return false;
    }
    // Named first, so that the output of a crash tells which input it was.
    std::printf("%s\n", p.string().c_str());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t ran = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        const fs::path arg = argv[i];
        std::vector<fs::path> files;
        if (fs::is_directory(arg, ec)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg, ec))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(arg);
        }
        for (const auto& f : files) {
            ok = RunFile(f) && ok;
            ++ran;
        }
    }
    std::printf("replayed %zu inputs\n", ran);
    return ok && ran > 0 ? 0 : 1;
}
