// printf-style filling of message texts, safe for any text: the string table
// comes in five languages, and a translation must never be able to read an
// argument that is not there or of the wrong type.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace sonaro {

using MessageArg = std::variant<int64_t, std::string>;

// Fills %d, %i, %u, %x, %X, %s and %% with optional flags, width and
// precision ("%03.3d"). Surplus arguments are ignored; a missing argument or one
// of the wrong kind leaves its placeholder as written.
std::string FormatMessage(const std::string& fmt, const std::vector<MessageArg>& args);

}  // namespace sonaro
