// Where the programs find their data files (instrument definitions, the GM2
// dictionary, revoice.ini, the manual). In the build tree and in a portable
// copy they lie beside the program; an installed program keeps them in
// share/sonaro/ beside its bin/ folder.
#pragma once

#include <string>

namespace sonaro {

// The folder of the running program, with a trailing separator. Uses the
// system's own record of the executable where there is one, so a program
// started through PATH still knows its folder; otherwise the folder part of
// `argv0` (empty when it has none).
std::string ProgramFolder(const char* argv0);

// The data folder for a program in `programFolder` (with its separator): that
// folder itself when it holds instrdef/, else <programFolder>/../share/sonaro/
// (normalised) when that holds instrdef/, else `programFolder` unchanged.
std::string DataFolder(const std::string& programFolder);

}  // namespace sonaro
