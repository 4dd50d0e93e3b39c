// The small data-enter dialog: one value for a tool, on one of three pages
// (a target bar, a shift in ticks, a lyric formatting mode). It only collects
// the value and hands it back typed (nothing for Cancel). What the show step
// does not reset carries over to the next use.
#pragma once

#include <QDialog>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace sonaro::ui {

class TMiniDaneDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMiniDaneDlg(int languageBase, QWidget* parent = nullptr);

    // 1 target bar, 2 shift, 3 lyric formatting.
    int MiniPage = 1;
    int Ppqn = 96;

    QTabWidget* PageControl;
    QWidget* TaktTab;
    QLineEdit* CelTaktMsk;  // "bar-beat", digits only
    QWidget* ShiftTab;
    QSpinBox* UpDn;        // the shift in ticks, within ±10 quarter notes
    QLineEdit* ValueEdit;  // the text part of UpDn
    QPushButton* MinusBtn;
    QPushButton* PlusBtn;
    QToolButton* TrzyDwaBtn;
    QToolButton* SzesnBtn;
    QToolButton* OsiemBtn;
    QToolButton* CwiercBtn;
    QToolButton* PolBtn;
    QToolButton* CalaBtn;
    QWidget* FormLyricTab;
    QComboBox* TrybLyricCmb;
    QPushButton* OkBtn;
    QPushButton* AnulujBtn;

    // The three questions: each shows its page and returns the value entered,
    // or nothing when the dialog was cancelled.
    // The target bar starts at `preset` when it is a whole entry.
    std::optional<QString> AskTargetBar(int ppqn, const QString& preset = QString());  // "bar-beat"
    std::optional<int> AskShift(int ppqn);                                             // ticks, from 0
    std::optional<int> AskLyricFormat(int ppqn);                                       // mode 0..2

    // Every way out settles the bar entry first, so no caller reads a blank.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The length in ticks of the note button that is down; 0 when none is.
    int NoteStep() const;
    // An entry left with a blank in it falls back to the first beat.
    void ValidateTakt();

    QButtonGroup* notes_;
};

}  // namespace sonaro::ui
