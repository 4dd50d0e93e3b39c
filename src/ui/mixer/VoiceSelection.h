// TVoiceSelection: the five boxes through which a voice of the instrument is
// chosen: voice type, program of the type's GM family, variation (the banks
// of the type that have the program), and the prompter's groups and voices.
// It reads the document's voice map and plays every variation chosen on the
// channel, so the user hears it. The voice selection dialog and the voice
// editor both drive their boxes with it.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "VoiceMap.h"

class QComboBox;

namespace sonaro::ui {

class TSongDocument;

struct TChosenVoice {
    int Msb = 0;
    int Lsb = 0;
    int Program = 0;
    friend bool operator==(const TChosenVoice&, const TChosenVoice&) = default;
};

class TVoiceSelection : public QObject {
    Q_OBJECT
public:
    // The boxes stay the caller's; their items are filled here.
    TVoiceSelection(TSongDocument* doc, QComboBox* grupa, QComboBox* brzmienie, QComboBox* typ, QComboBox* prg,
                    QComboBox* msbLsb, QObject* parent = nullptr);

    // Types whose smallest MSB is 63, 86 or 87 (user and performance voices)
    // list their programs as "[n] ----------" instead of the family's names.
    bool PlaceholderPrograms = false;
    // The variation that Show picks is not played (VoiceChanged still comes).
    bool SilentShow = false;
    // The channel of the preview messages, 0..15.
    int Channel = 0;

    // Reads the voice types into TypCmb and the prompter groups into GrupaCmb.
    void Fill();
    // Shows the entry voice: its type, program and variation (played unless
    // SilentShow), no prompter group. Fills the boxes first.
    void Show(int msb, int lsb, int program);

    // The variation chosen, with the chosen program; none when no variation is.
    std::optional<TChosenVoice> Chosen() const;
    // The program behind the PRGcmb choice, 255 when none.
    int ChosenProgram() const { return program_; }
    // The voice given to Show.
    TChosenVoice Entry() const { return entry_; }

    // What the boxes list, item by item.
    const std::vector<VoiceType>& Types() const { return types_; }
    const std::vector<int>& Programs() const { return programs_; }
    const std::vector<int>& Banks() const { return banks_; }  // MSB * 256 + LSB
    const std::vector<long long>& PrompterKeys() const { return keys_; }

    // The reactions to the boxes; each runs on its box's change by the user,
    // and may be called directly.
    void TypCmbChange();
    void PRGcmbChange();
    void MSBLSBcmbChange();
    void PRGcmbEnter();
    void MSBLSBcmbEnter();
    void GrupaCmbChange();
    void BrzmienieCmbChange();

signals:
    // A variation was chosen: by the user, by Show, or by a prompter voice
    // (once, for the voice itself).
    void VoiceChanged(int msb, int lsb, int program);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Item index of the type of `msb` in TypCmb; -1 when it is not listed.
    int TypeItemOf(int msb) const;
    void Select(QComboBox* box, int index);

    TSongDocument* Doc;
    QComboBox* GrupaCmb;
    QComboBox* BrzmienieCmb;
    QComboBox* TypCmb;
    QComboBox* PRGcmb;
    QComboBox* MSBLSBcmb;

    std::vector<VoiceType> types_;
    std::array<int, 128> msbToType_{};
    std::vector<int> programs_;
    std::vector<int> banks_;
    std::vector<long long> keys_;
    std::vector<std::string> groups_;
    std::string typeName_ = "X";
    int program_ = 255;
    TChosenVoice entry_;
    int setting_ = 0;      // the boxes are being set here: their signals are not the user's
    int quiet_ = 0;        // a variation chosen now is neither played nor announced
    bool silent_ = false;  // a variation chosen now is announced, not played
};

}  // namespace sonaro::ui
