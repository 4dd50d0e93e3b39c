// Reading a song as the editor's Open does, shared by the editor and every
// batch command, so a song means the same whichever of them opened it.
#pragma once

#include <string>

#include "GM2Class.h"

namespace sonaro {

// The file, then the text events of a format 1 file turned into lyrics (the
// syllables of most .kar files are text events).
inline void OpenSong(TGMidi2& song, const std::string& path) {
    song.LoadFromFile(path);
    if (song.Loaded && song.Format == 1) song.TextToLyric();
}

}  // namespace sonaro
