/*
 * Walks the format text once, copying plain characters and filling each placeholder from `args`,
 * taken strictly in order through the index `next`. Each placeholder's flags, width and precision
 * are copied into a small printf pattern, which is then run through snprintf with the matching
 * argument. A placeholder that cannot be filled is copied into the output unchanged.
 */
#include "MessageFormat.h"

#include <cstdio>

namespace sonaro {

std::string FormatMessage(const std::string& fmt, const std::vector<MessageArg>& args) {
    std::string out;
    out.reserve(fmt.size() + 16);
    std::size_t next = 0;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // "%%" gives one percent sign and skips the second one.
        if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Parse "%[flags][width][.precision]conv".
        std::size_t j = i + 1;
        std::string pattern = "%";
        while (j < fmt.size() && (fmt[j] == '-' || fmt[j] == '0' || fmt[j] == '+' || fmt[j] == ' '))
            pattern += fmt[j++];
        int digits = 0;
        // Width and precision take at most three digits each. In "%1234d" the pattern stops at
        // "%123" and '4' becomes the conversion, so "%1234d" is copied as written and no argument
        // is used.
        while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9' && digits < 3) {
            pattern += fmt[j++];
            ++digits;
        }
        if (j < fmt.size() && fmt[j] == '.') {
            pattern += fmt[j++];
            digits = 0;
            while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9' && digits < 3) {
                pattern += fmt[j++];
                ++digits;
            }
        }
        // A placeholder cut off by the end of the text is copied as it stands.
        if (j >= fmt.size()) {
            out += fmt.substr(i);
            break;
        }
        char conv = fmt[j];
        bool isInt = conv == 'd' || conv == 'i' || conv == 'u' || conv == 'x' || conv == 'X';
        bool isStr = conv == 's';
        // A d-type or s placeholder whose argument is missing or of the wrong kind still uses up
        // that argument's position, so later placeholders keep their own arguments.
        if ((!isInt && !isStr) || next >= args.size() || (isInt && !std::holds_alternative<int64_t>(args[next])) ||
            (isStr && !std::holds_alternative<std::string>(args[next]))) {
            out += fmt.substr(i, j - i + 1);
            if (isInt || isStr) ++next;
            i = j;
            continue;
        }
        char buf[96];
        if (isInt) {
            // Every integer is printed as long long; 'i' becomes 'd', which means the same thing
            // in printf.
            pattern += "ll";
            pattern += (conv == 'i' ? 'd' : conv);
            std::snprintf(buf, sizeof buf, pattern.c_str(), static_cast<long long>(std::get<int64_t>(args[next])));
            out += buf;
        } else {
            const std::string& s = std::get<std::string>(args[next]);
            // A bare %s appends the whole string, including any null bytes, which snprintf would
            // stop at.
            if (pattern == "%") {
                out += s;
            } else {
                pattern += 's';
                // The first call only measures the length. The second call writes into n+1 bytes
                // to leave room for the terminator, which is then dropped.
                int n = std::snprintf(nullptr, 0, pattern.c_str(), s.c_str());
                if (n > 0) {
                    std::string tmp(static_cast<std::size_t>(n) + 1, '\0');
                    std::snprintf(tmp.data(), tmp.size(), pattern.c_str(), s.c_str());
                    tmp.resize(static_cast<std::size_t>(n));
                    out += tmp;
                }
            }
        }
        ++next;
        i = j;
    }
    return out;
}

}  // namespace sonaro
