// Where "revoice.ini" lives: beside the program when that folder can be
// written, otherwise in the user's configuration folder, seeded from the copy
// that ships beside the program, so a change is never lost.
#pragma once

#include <string>

namespace sonaro {

// The user's configuration folder for Sonaro, with a trailing separator
// ($XDG_CONFIG_HOME/sonaro/, ~/.config/sonaro/, or %APPDATA%\Sonaro\ on Windows).
std::string UserConfigFolder();

// The path of "revoice.ini" to read and write. Creates the user's copy from the
// shipped one when the program folder is read-only and there is no copy yet.
std::string RevoiceIniPath(const std::string& programFolder, const std::string& userFolder = UserConfigFolder());

}  // namespace sonaro
