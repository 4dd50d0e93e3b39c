/*
 * Keeps five caller-owned combo boxes in a cascade: the type box fills the program list, the
 * program fills the variation list, and the chosen variation is sent to the player on Channel and
 * announced through VoiceChanged. The prompter boxes, group then voice, drive the same cascade
 * from one packed key. The vectors programs_, banks_ and keys_ hold the value behind each item,
 * index for index, so a box's current index reads straight into them. The counter setting_ marks
 * changes made here, so the connected slots ignore them. quiet_ and silent_ hold back the playing
 * and the announcing.
 */
#include "VoiceSelection.h"

#include <QComboBox>
#include <QEvent>
#include <algorithm>

#include "MidiSink.h"
#include "PlayerForm.h"
#include "SongDocument.h"

namespace sonaro::ui {

namespace {

QString FromIni(const std::string& text) {
    return QString::fromStdString(text);
}

// Index of the first match, or -1 when absent; Select turns -1 into an empty choice.
int IndexOf(const std::vector<int>& items, int value) {
    auto it = std::find(items.begin(), items.end(), value);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

}  // namespace

TVoiceSelection::TVoiceSelection(TSongDocument* doc, QComboBox* grupa, QComboBox* brzmienie, QComboBox* typ,
                                 QComboBox* prg, QComboBox* msbLsb, QObject* parent)
    : QObject(parent), Doc(doc), GrupaCmb(grupa), BrzmienieCmb(brzmienie), TypCmb(typ), PRGcmb(prg), MSBLSBcmb(msbLsb) {
    // Wraps a handler so it runs only while setting_ is 0, so items changed by Fill, Select or
    // clear() do not start the cascade a second time.
    auto onUser = [this](void (TVoiceSelection::*handler)()) {
        return [this, handler](int) {
            if (setting_ == 0) (this->*handler)();
        };
    };
    connect(TypCmb, &QComboBox::currentIndexChanged, this, onUser(&TVoiceSelection::TypCmbChange));
    connect(PRGcmb, &QComboBox::currentIndexChanged, this, onUser(&TVoiceSelection::PRGcmbChange));
    connect(MSBLSBcmb, &QComboBox::currentIndexChanged, this, onUser(&TVoiceSelection::MSBLSBcmbChange));
    connect(GrupaCmb, &QComboBox::currentIndexChanged, this, onUser(&TVoiceSelection::GrupaCmbChange));
    connect(BrzmienieCmb, &QComboBox::currentIndexChanged, this, onUser(&TVoiceSelection::BrzmienieCmbChange));
    // Focus entering the program or variation box reaches eventFilter, which clears the prompter
    // voice.
    PRGcmb->installEventFilter(this);
    MSBLSBcmb->installEventFilter(this);
    // The type and group boxes are listed before the first Show.
    Fill();
}

bool TVoiceSelection::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == PRGcmb) PRGcmbEnter();
        if (watched == MSBLSBcmb) MSBLSBcmbEnter();
    }
    return QObject::eventFilter(watched, event);
}

void TVoiceSelection::Select(QComboBox* box, int index) {
    ++setting_;
    // Any index outside the items, -1 from IndexOf included, leaves the box with no choice.
    // setting_ mutes the slot, so callers run the matching handler themselves.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    --setting_;
}

// Read at every showing too: the instrument definition may have been opened
// or replaced since the boxes were made.
void TVoiceSelection::Fill() {
    ++setting_;
    // msbToType_ is passed in here and read later as a map from each MSB 0..127 to a type's index.
    types_ = Doc->Voices.voiceTypes(&msbToType_);
    TypCmb->clear();
    for (const VoiceType& t : types_) TypCmb->addItem(FromIni(t.name));
    TypCmb->setCurrentIndex(-1);
    GrupaCmb->clear();
    groups_ = Doc->Voices.groups();
    for (const std::string& g : groups_) GrupaCmb->addItem(FromIni(g));
    GrupaCmb->setCurrentIndex(-1);
    --setting_;
}

int TVoiceSelection::TypeItemOf(int msb) const {
    // Banks beyond 127 (none set) belong to the first type.
    const int key = msb >= 0 && msb < 128 ? msbToType_[static_cast<std::size_t>(msb)] : 0;
    for (std::size_t i = 0; i < types_.size(); ++i)
        if (types_[i].index == key) return static_cast<int>(i);
    return -1;
}

void TVoiceSelection::Show(int msb, int lsb, int program) {
    // entry_ is kept so each level can reselect the entry's program and bank after its list is
    // rebuilt.
    entry_ = {msb, lsb, program};
    Fill();
    Select(TypCmb, TypeItemOf(msb));
    // silent_ holds only across TypCmbChange, which runs on through PRGcmbChange into
    // MSBLSBcmbChange.
    silent_ = SilentShow;
    TypCmbChange();
    silent_ = false;
    // Clearing the group also empties the prompter voice list.
    Select(GrupaCmb, -1);
    GrupaCmbChange();
}

void TVoiceSelection::TypCmbChange() {
    const int item = TypCmb->currentIndex();
    typeName_ = item >= 0 && item < static_cast<int>(types_.size()) ? types_[static_cast<std::size_t>(item)].name : "X";
    // The smallest MSB of the type names the type's GM family; a type that
    // owns no MSB has none.
    int smallest = 128;
    if (item >= 0 && item < static_cast<int>(types_.size())) {
        const int key = types_[static_cast<std::size_t>(item)].index;
        smallest = 0;
        while (smallest < 128 && msbToType_[static_cast<std::size_t>(smallest)] != key) ++smallest;
    }
    const bool placeholders = PlaceholderPrograms && (smallest == 63 || smallest == 86 || smallest == 87);
    const std::string family = Doc->Voices.familyOf(typeName_, smallest);

    ++setting_;
    PRGcmb->clear();
    programs_.clear();
    for (const auto& [p, name] : Doc->Voices.programsOf(family)) {
        const QString text = placeholders ? QStringLiteral("----------") : FromIni(name);
        // The item shows the program 1-based, so program 0 reads "[1] ...". programs_ keeps it
        // 0-based.
        PRGcmb->addItem(QStringLiteral("[%1] %2").arg(p + 1).arg(text));
        programs_.push_back(p);
    }
    --setting_;
    // The handler is called directly because Select's change is ignored by the slot.
    Select(PRGcmb, IndexOf(programs_, entry_.Program));
    PRGcmbChange();
}

void TVoiceSelection::PRGcmbChange() {
    const int item = PRGcmb->currentIndex();
    // 255 marks no program, which leaves the variation list empty.
    program_ = item >= 0 && item < static_cast<int>(programs_.size()) ? programs_[static_cast<std::size_t>(item)] : 255;

    ++setting_;
    MSBLSBcmb->clear();
    banks_.clear();
    if (program_ != 255) {
        for (const Variation& v : Doc->Voices.variationsOf(typeName_, program_)) {
            MSBLSBcmb->addItem(QStringLiteral("[%1, %2] %3").arg(v.msb).arg(v.lsb).arg(FromIni(v.name)));
            // Packed bank, e.g. MSB 8, LSB 3 gives 2051.
            banks_.push_back(v.msb * 256 + v.lsb);
        }
    }
    --setting_;
    const bool entryBank = entry_.Msb >= 0 && entry_.Msb < 65536 && entry_.Lsb >= 0 && entry_.Lsb < 256;
    // An entry bank outside that packing selects no variation.
    Select(MSBLSBcmb, entryBank ? IndexOf(banks_, entry_.Msb * 256 + entry_.Lsb) : -1);
    MSBLSBcmbChange();
}

void TVoiceSelection::MSBLSBcmbChange() {
    const std::optional<TChosenVoice> voice = Chosen();
    // Nothing is played or announced without a full choice, nor while quiet_ > 0.
    if (!voice || quiet_ > 0) return;
    if (!silent_) {
        // Channel is masked to 0..15 so the status bytes stay in 0xB0..0xBF and 0xC0..0xCF. Bank
        // MSB (controller 0) and LSB (32) go before the program change that uses them.
        const int c = Channel & 0x0F;
        Doc->Player().SendShort(PackShort(0xB0 + c, 0, voice->Msb));
        Doc->Player().SendShort(PackShort(0xB0 + c, 32, voice->Lsb));
        Doc->Player().SendShort(PackShort(0xC0 + c, voice->Program));
    }
    emit VoiceChanged(voice->Msb, voice->Lsb, voice->Program);
}

void TVoiceSelection::PRGcmbEnter() {
    // Select mutes the voice box's slot, so the other boxes keep their choice.
    Select(BrzmienieCmb, -1);
}

void TVoiceSelection::MSBLSBcmbEnter() {
    Select(BrzmienieCmb, -1);
}

void TVoiceSelection::GrupaCmbChange() {
    ++setting_;
    BrzmienieCmb->clear();
    keys_.clear();
    const int group = GrupaCmb->currentIndex();
    if (group >= 0 && group < static_cast<int>(groups_.size())) {
        for (const auto& [key, name] : Doc->Voices.entries(groups_[static_cast<std::size_t>(group)])) {
            BrzmienieCmb->addItem(FromIni(name));
            keys_.push_back(key);
        }
    }
    // Choosing a group alone selects no voice and plays nothing.
    BrzmienieCmb->setCurrentIndex(-1);
    --setting_;
}

void TVoiceSelection::BrzmienieCmbChange() {
    const int item = BrzmienieCmb->currentIndex();
    if (item < 0 || item >= static_cast<int>(keys_.size())) return;
    // The key is MSB * 65536 + LSB * 256 + program. Example: MSB 8, LSB 3, program 4 gives 525060;
    // v % 256 = 4, and (v / 256) % 65536 = 2051, the packed bank that banks_ holds.
    const long long v = keys_[static_cast<std::size_t>(item)];
    // Only the prompter's voice is played, not the voices passed on the way.
    ++quiet_;
    Select(TypCmb, TypeItemOf(static_cast<int>(v / 65536)));
    TypCmbChange();
    Select(PRGcmb, IndexOf(programs_, static_cast<int>(v % 256)));
    PRGcmbChange();
    // quiet_ ends before the last step, so the final variation alone is played and announced.
    --quiet_;
    Select(MSBLSBcmb, IndexOf(banks_, static_cast<int>((v / 256) % 65536)));
    MSBLSBcmbChange();
}

std::optional<TChosenVoice> TVoiceSelection::Chosen() const {
    const int item = MSBLSBcmb->currentIndex();
    if (item < 0 || item >= static_cast<int>(banks_.size()) || program_ == 255) return std::nullopt;
    const int bank = banks_[static_cast<std::size_t>(item)];
    // Unpacks the bank: 2051 gives MSB 8, LSB 3.
    return TChosenVoice{bank / 256, bank % 256, program_};
}

}  // namespace sonaro::ui
