// Reading a song as the editor's Open does, shared by the editor and every
// batch command, so a song means the same whichever of them opened it.
#pragma once

#include <string>

#include "GM2Class.h"

namespace sonaro {

// The file, then the sung syllables of a format 1 file turned into lyrics
// (those of most .kar files are text events). Opening changes nothing the user
// did: the song as opened counts as unchanged, and its next save keeps the
// lyrics.
inline void OpenSong(TGMidi2& song, const std::string& path) {
    song.LoadFromFile(path);
    if (song.Loaded && song.Format == 1) song.SungTextToLyric();
    song.TextOrigins.clear();
    song.MarkUnchanged();
}

}  // namespace sonaro
