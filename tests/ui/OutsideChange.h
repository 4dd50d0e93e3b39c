// The changes made outside a window while it is open: Edit -> Undo, another
// tool's own Undo, an edit through the edit path, another song. A window that
// follows the song equals a fresh read after each of them.
#pragma once

#include <QSpinBox>
#include <QString>
#include <QTest>

#include "Console.h"
#include "OctavaForm.h"
#include "SmfBytes.h"
#include "SongDocument.h"

namespace sonaro::test {

// The same song at another resolution: another file to open.
inline Bytes OtherSong(Bytes song) {
    song[12] = 0x00;
    song[13] = 0xC0;
    return song;
}

inline void AddOutsideChangeRows() {
    QTest::addColumn<QString>("change");
    for (const char* c : {"edit undo", "octave undo", "edit", "another song"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

class TOutsideChange {
public:
    // `channel`: the one whose keys the changes move; `other`: the song opened instead.
    TOutsideChange(ui::TSongDocument& doc, QString kind, int channel, Bytes other)
        : doc_(doc), kind_(std::move(kind)), channel_(channel), other_(std::move(other)), octave_(&doc) {}

    // Before the window is opened: what the change will take back.
    void Prepare() {
        if (kind_ == QStringLiteral("edit undo")) Edit();
        if (kind_ == QStringLiteral("octave undo")) {
            octave_.Channel = channel_;
            octave_.Span = NoteRangeWord(*doc_.Song, channel_);
            octave_.show();
            octave_.OctUpDn->setValue(1);
            const auto before = Rows(doc_.Song->Events);
            octave_.ZastosujBtnClick();
            QVERIFY(Rows(doc_.Song->Events) != before);
        }
    }
    // While the window is open.
    void Make() {
        if (kind_ == QStringLiteral("edit undo")) QVERIFY(doc_.Undo());
        if (kind_ == QStringLiteral("octave undo")) {
            QVERIFY(doc_.SnapshotUndoable(&octave_));
            octave_.CofnijBtnClick();
        }
        if (kind_ == QStringLiteral("edit")) Edit();
        if (kind_ == QStringLiteral("another song"))
            doc_.ReplaceSong([&](TGMidi2& s) { s.LoadFromBytes(other_.data(), other_.size(), "other.mid"); });
    }

private:
    // A record in front of everything (every position moves) and the channel's keys a semitone up.
    void Edit() {
        const int channel = channel_;
        doc_.Edit(QStringLiteral("Elsewhere"), TEditGuard::StopFirst, [channel](TGMidi2& s) {
            for (TEventTab& e : s.Events)
                if (e.Code() == 0x90 + channel && e.Get(2) < 127) e[2] += 1;
            s.Events.insert(s.Events.begin(), TEventTab(0, 0xBF, 7, 9));
        });
    }
    ui::TSongDocument& doc_;
    QString kind_;
    int channel_;
    Bytes other_;
    ui::TOctavaDlg octave_;
};

}  // namespace sonaro::test
