// The small data-enter dialog: its three pages, the shift steps by note
// length, and the bar entry's key and blank rules.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include "MiniDaneFrm.h"

using namespace sonaro::ui;

// Each private slot runs as one Qt Test case; most build their own TMiniDaneDlg(2000), so state
// carries between showings only inside carriesOver, where one dialog is reused.
class TestMiniDaneFrm : public QObject {
    Q_OBJECT

    template <class T>
    static T* Child(QWidget* w, const char* name) {
        // findChild searches all descendants by object name, so a control nested inside a tab page
        // is still found.
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        // A missing control aborts the whole run through qFatal instead of handing back null to a
        // later dereference.
        if (!c) qFatal("no control %s", name);
        return c;
    }
    static void Click(QWidget* w, const char* name) {
        // The press and release go through the widget's event handlers, so clicked signals and the
        // checkable group react as they would for a user.
        QTest::mouseClick(Child<QAbstractButton>(w, name), Qt::LeftButton);
    }

private slots:
    // Each row gives the MiniPage value, the object name of the only page widget that should be
    // visible, the current tab's title and the object name expected to hold the focus.
    void pages_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("focused");
        QTest::newRow("target bar") << 1 << "TaktTab"
                                    << "Target bar"
                                    << "CelTaktMsk";
        QTest::newRow("shift") << 2 << "ShiftTab"
                               << "Shift"
                               << "UpDn";
        QTest::newRow("lyric formatting") << 3 << "FormLyricTab"
                                          << "Lyric formatting"
                                          << "TrybLyricCmb";
    }
    void pages() {
        QFETCH(int, page);
        QFETCH(QString, visible);
        QFETCH(QString, title);
        QFETCH(QString, focused);
        TMiniDaneDlg dlg(2000);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Data enter"));
        // The page of the previous use must not linger.
        dlg.MiniPage = page == 1 ? 3 : 1;
        dlg.show();
        dlg.hide();
        dlg.MiniPage = page;
        dlg.show();
        for (const char* name : {"TaktTab", "ShiftTab", "FormLyricTab"})
            QCOMPARE(Child<QWidget>(&dlg, name)->isVisible(), visible == QLatin1String(name));
        auto* tabs = Child<QTabWidget>(&dlg, "PageControl");
        QCOMPARE(tabs->tabText(tabs->currentIndex()), title);
        // Tab index is page minus one, so for page 2 only index 1 is visible and the other tabs
        // are hidden.
        for (int i = 0; i < tabs->count(); ++i) QCOMPARE(tabs->isTabVisible(i), i == page - 1);
        // Checked before the next line so a null focus widget fails the test instead of crashing
        // it.
        QVERIFY(dlg.focusWidget());
        QCOMPARE(dlg.focusWidget()->objectName(), focused);
    }

    void lyricModes() {
        TMiniDaneDlg dlg(2000);
        auto* box = Child<QComboBox>(&dlg, "TrybLyricCmb");
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(box->itemText(0), QStringLiteral("adjustment 'Carriage Return'"));
        QCOMPARE(box->itemText(1), QStringLiteral("adjustment CR + lowercase"));
        QCOMPARE(box->itemText(2), QStringLiteral("adjustment CR + uppercase"));
        QCOMPARE(Child<QPushButton>(&dlg, "OkBtn")->text(), QStringLiteral("OK"));
        QCOMPARE(Child<QPushButton>(&dlg, "AnulujBtn")->text(), QStringLiteral("Cancel"));
    }

    // Plus and Minus step by the length of the note button that is down.
    void shiftSteps_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("step");
        // With Ppqn 96 a quarter is 96 ticks; each shorter note halves it (1/32 = 96 / 8 = 12) and
        // the whole note is 4 × 96 = 384.
        QTest::newRow("1/32") << "TrzyDwaBtn" << 12;
        QTest::newRow("1/16") << "SzesnBtn" << 24;
        QTest::newRow("1/8") << "OsiemBtn" << 48;
        QTest::newRow("1/4") << "CwiercBtn" << 96;
        QTest::newRow("1/2") << "PolBtn" << 192;
        QTest::newRow("1/1") << "CalaBtn" << 384;
    }
    void shiftSteps() {
        QFETCH(QString, button);
        QFETCH(int, step);
        TMiniDaneDlg dlg(2000);
        dlg.MiniPage = 2;
        dlg.Ppqn = 96;
        dlg.show();
        auto* upDn = Child<QSpinBox>(&dlg, "UpDn");
        // Starting from 0 makes one Plus land on the step and two Minus land on its negative, e.g.
        // for 1/8: 0, 48, 0, -48.
        upDn->setValue(0);
        Click(&dlg, qPrintable(button));
        Click(&dlg, "PlusBtn");
        QCOMPARE(upDn->value(), step);
        Click(&dlg, "MinusBtn");
        Click(&dlg, "MinusBtn");
        QCOMPARE(upDn->value(), -step);
        // The sign of a negative shift shows in the edit.
        QCOMPARE(Child<QLineEdit>(&dlg, "ValueEdit")->text(), QString::number(-step));
        // The buttons are one group: the one clicked is the only one down.
        for (const char* name : {"TrzyDwaBtn", "SzesnBtn", "OsiemBtn", "CwiercBtn", "PolBtn", "CalaBtn"})
            QCOMPARE(Child<QToolButton>(&dlg, name)->isChecked(), button == QLatin1String(name));
    }

    // The range is ±10 quarter notes of the song shown, set on every showing.
    void shiftRange() {
        TMiniDaneDlg dlg(2000);
        dlg.MiniPage = 2;
        dlg.Ppqn = 96;
        dlg.show();
        auto* upDn = Child<QSpinBox>(&dlg, "UpDn");
        // On a first showing the quarter-note button is the one down.
        QVERIFY(Child<QToolButton>(&dlg, "CwiercBtn")->isChecked());
        Click(&dlg, "CalaBtn");
        upDn->setValue(700);
        Click(&dlg, "PlusBtn");
        // 700 + 384 = 1084 is clamped to the maximum 10 × 96 = 960.
        QCOMPARE(upDn->value(), 960);
        upDn->setValue(-900);
        Click(&dlg, "MinusBtn");
        // -900 - 384 = -1284 is clamped to the minimum -960.
        QCOMPARE(upDn->value(), -960);
        dlg.reject();
        // After a reject, the next show recomputes the range from the new Ppqn: ±10 × 48 = ±480.
        dlg.Ppqn = 48;
        dlg.show();
        QCOMPARE(upDn->minimum(), -480);
        QCOMPARE(upDn->maximum(), 480);
        // The -960 left from the previous use is clamped to the new minimum.
        QCOMPARE(upDn->value(), -480);
    }

    // Typed characters other than digits are refused: no sign, no letters.
    void valueEditTyping() {
        TMiniDaneDlg dlg(2000);
        dlg.MiniPage = 2;
        dlg.Ppqn = 96;
        dlg.show();
        auto* upDn = Child<QSpinBox>(&dlg, "UpDn");
        upDn->setValue(0);
        // Selecting all makes the first accepted digit replace the 0.
        upDn->selectAll();
        QTest::keyClicks(upDn, "-1a2+ ");
        // Only '1' and '2' were accepted from "-1a2+ ", giving 12; Backspace then removes the 2.
        QCOMPARE(upDn->value(), 12);
        QTest::keyClick(upDn, Qt::Key_Backspace);
        QCOMPARE(upDn->value(), 1);
    }

    // Backspace and Delete move the cursor and never remove a digit.
    void barEntryKeys() {
        TMiniDaneDlg dlg(2000);
        dlg.show();
        auto* mask = Child<QLineEdit>(&dlg, "CelTaktMsk");
        QCOMPARE(mask->text(), QStringLiteral("001-01"));
        // Position 6 is the end of "001-01".
        mask->setCursorPosition(6);
        QTest::keyClick(mask, Qt::Key_Backspace);
        QTest::keyClick(mask, Qt::Key_Backspace);
        QCOMPARE(mask->text(), QStringLiteral("001-01"));
        // Two Backspaces move the cursor from 6 past the last digit and over the '-' to 4 without
        // changing the text.
        QCOMPARE(mask->cursorPosition(), 4);
        QTest::keyClick(mask, Qt::Key_Delete);
        QCOMPARE(mask->cursorPosition(), 5);
        QCOMPARE(mask->text(), QStringLiteral("001-01"));
        mask->setCursorPosition(0);
        QTest::keyClicks(mask, "012x03");
        // The 'x' typed where the '-' sits is not kept: the digits fill the five digit places
        // around the unchanged separator.
        QCOMPARE(mask->text(), QStringLiteral("012-03"));
    }

    // An entry left with a blank falls back to the first beat, whether the
    // dialog closes or the field loses the focus; a complete one stays.
    void barEntryBlank_data() {
        QTest::addColumn<QString>("typed");
        // The code picks how the entry is left: 0 clicks OK, 1 clicks Cancel, 2 sends a focus-out.
        QTest::addColumn<int>("how");  // 0 OK, 1 Cancel, 2 focus out
        QTest::addColumn<QString>("want");
        // "01" and "0123" leave digit places blank, so the entry falls back; "12504" fills all
        // five and stays as "125-04".
        QTest::newRow("OK with blanks") << "01" << 0 << "001-01";
        QTest::newRow("Cancel with blanks") << "0123" << 1 << "001-01";
        QTest::newRow("focus out with blanks") << "" << 2 << "001-01";
        QTest::newRow("OK complete") << "12504" << 0 << "125-04";
    }
    void barEntryBlank() {
        QFETCH(QString, typed);
        QFETCH(int, how);
        QFETCH(QString, want);
        TMiniDaneDlg dlg(2000);
        dlg.show();
        auto* mask = Child<QLineEdit>(&dlg, "CelTaktMsk");
        mask->setText(typed);
        if (how == 0) Click(&dlg, "OkBtn");
        if (how == 1) Click(&dlg, "AnulujBtn");
        if (how == 2) {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            // sendEvent delivers the focus-out synchronously to the entry alone, so the checks
            // below already see its effect.
            QCoreApplication::sendEvent(mask, &out);
        }
        QCOMPARE(mask->text(), want);
        // Text and display text are both compared, so neither may still hold a blank placeholder
        // after the fallback.
        QCOMPARE(mask->displayText(), want);
    }

    // What the showing does not reset carries over to the next use.
    void carriesOver() {
        // One dialog is used four times: the lyric mode is accepted, a bar entry is cancelled, a
        // shift step is accepted, then a final show checks all three.
        TMiniDaneDlg dlg(2000);
        dlg.MiniPage = 3;
        dlg.show();
        Child<QComboBox>(&dlg, "TrybLyricCmb")->setCurrentIndex(2);
        Click(&dlg, "OkBtn");
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        dlg.MiniPage = 1;
        dlg.show();
        Child<QLineEdit>(&dlg, "CelTaktMsk")->setText(QStringLiteral("007-03"));
        Click(&dlg, "AnulujBtn");
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        dlg.MiniPage = 2;
        dlg.show();
        Click(&dlg, "SzesnBtn");
        Click(&dlg, "PlusBtn");
        Click(&dlg, "OkBtn");
        dlg.show();
        QCOMPARE(Child<QComboBox>(&dlg, "TrybLyricCmb")->currentIndex(), 2);
        // Cancel does not restore the bar entry that was typed before it.
        QCOMPARE(Child<QLineEdit>(&dlg, "CelTaktMsk")->text(), QStringLiteral("007-03"));
        QVERIFY(Child<QToolButton>(&dlg, "SzesnBtn")->isChecked());
        // The 24 reached by one Plus after the 1/16 button survives the next showing.
        QCOMPARE(Child<QSpinBox>(&dlg, "UpDn")->value(), 24);
    }
};

QTEST_MAIN(TestMiniDaneFrm)
#include "tst_MiniDaneFrm.moc"
