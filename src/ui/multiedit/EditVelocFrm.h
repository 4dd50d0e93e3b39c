// The velocity/pitch editor of one channel: the velocity/pitch pane with the
// voice found by the caller, and playback from a bar, solo or with all channels.
#pragma once

#include <QDialog>

#include "SongFollower.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace sonaro::ui {

class TSongDocument;
class TTransport;
class TVelocityPane;

class TEditVelocDlg : public QDialog, public TSongFollower {
    Q_OBJECT
public:
    explicit TEditVelocDlg(TSongDocument* doc, QWidget* parent = nullptr);
    void LoadTexts();

    TSongDocument* Doc;
    // Set by the caller before showing: channel 0..15 and the voice (MSB 255: none).
    int Channel = 0;
    int MSB = 255;
    int LSB = 0;
    int Program = 0;

    TVelocityPane* Pane = nullptr;
    QPushButton* ZamknijBtn = nullptr;
    TTransport* Transport = nullptr;
    QGroupBox* SkokGrp = nullptr;
    QLineEdit* TaktEdit = nullptr;
    QToolButton* PlayBtn = nullptr;
    QToolButton* SkokBtn = nullptr;
    QToolButton* StopBtn = nullptr;
    QToolButton* PlayChImg = nullptr;
    QToolButton* AllChImg = nullptr;

    void ZamknijBtnClick();
    // Escape or the window's close: as Close, asking about unapplied changes;
    // the result tells whether Execute changed the song.
    void reject() override;
    QString DiffFromFreshRead() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    bool applied_ = false;  // an Execute changed the song: the caller refreshes
};

}  // namespace sonaro::ui
