// sonaro-cli list: the rows of the event list as the editor shows them, with
// every channel ticked and the shipped GM2 voice names.
#include <cstdlib>

#include "Cli.h"
#include "EventListRows.h"
#include "IniFile.h"

namespace sonaro::cli {

namespace {

// A control character inside a text would break the one-row-a-line output:
// it is written as its Unicode control picture (a tab as U+2409 and so on).
void AppendCell(std::string& out, const std::string& cell) {
    for (char ch : cell) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20) {
            out += ch;
            continue;
        }
        out += static_cast<char>(0xE2);
        out += static_cast<char>(0x90);
        out += static_cast<char>(0x80 + b);
    }
}

}  // namespace

int CmdList(const Context& ctx) {
    std::string file;
    TCodePage page = TCodePage::Windows1250;
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        if (a == "--codepage") {
            if (++i >= ctx.args.size()) return Usage("--codepage needs a code page number");
            char* end = nullptr;
            const long n = std::strtol(ctx.args[i].c_str(), &end, 10);
            bool known = false;
            for (const TCodePageInfo& p : CodePages()) known = known || static_cast<long>(p.page) == n;
            // A mistyped number must not quietly fall back to another page.
            if (ctx.args[i].empty() || *end != '\0' || !known) {
                std::string problem = "unknown code page ";
                problem += ctx.args[i];
                problem += " (known:";
                for (const TCodePageInfo& p : CodePages()) {
                    problem += ' ';
                    problem += std::to_string(static_cast<int>(p.page));
                }
                problem += ')';
                return Usage(problem);
            }
            page = CodePageFromNumber(static_cast<int>(n));
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option " + a);
        } else if (!file.empty()) {
            return Usage("list takes one file");
        } else {
            file = a;
        }
    }
    if (file.empty()) return Usage("list takes one file");

    auto song = NewSong<TRdzen>(ctx);
    song->LoadFromFile(file);
    if (!song->Loaded) {
        PrintLog(*song, stderr);
        return 1;
    }
    // The rows name voices from the instrument definition alone, taken as the
    // voice map takes it (valid when it says so); its panel and drum key files
    // are not read here.
    const IniFile instrument(ctx.programFolder + "instrdef/GM2.idl");
    const bool haveMap = instrument.ReadBool("MAIN", "TEST", false);
    TEventListRows rows;
    rows.Rebuild(*song, 0xFFFF, haveMap ? &instrument : nullptr, page);

    std::string out;
    out.reserve(1u << 20);
    for (int r = 0; r < rows.RowCount(); ++r) {
        for (int c = 0; c < 5; ++c) {
            if (c) out += '\t';
            AppendCell(out, rows.Cell(r, c));
        }
        out += '\n';
        if (out.size() > (1u << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace sonaro::cli
