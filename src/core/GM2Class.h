// TGMidi2: the GM2 level of the song, the class of the program's one song
// object. The dictionary, validation, revoice and text tools live here.
#pragma once

#include "MidiClass.h"

namespace sonaro {

class TGMidi2 : public TMidi {
public:
    explicit TGMidi2(std::string programFolder = {});
    void ApplyLanguage(int languageBase) override;
};

}  // namespace sonaro
