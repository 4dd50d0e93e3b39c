#include "GM2Class.h"

namespace sonaro {

TGMidi2::TGMidi2(std::string programFolder) : TMidi(std::move(programFolder)) {
    FileMessages.insert(FileMessages.end(), 20, "GM2Class");
}

void TGMidi2::ApplyLanguage(int languageBase) {
    // This level's own block of texts arrives with its dictionary tools.
    TMidi::ApplyLanguage(languageBase);
}

}  // namespace sonaro
