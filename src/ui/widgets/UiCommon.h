// What every window shares: texts of the string table, the message boxes of
// the program (questions under "Confirm", refusals under "Info"), and the
// hooks through which tests answer dialogs and see what the shell is asked.
#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "MessageFormat.h"

class QWidget;

// Registers the pictures and sounds compiled into the window library.
void SonaroInitResources();

class QEvent;
class QLineEdit;

namespace sonaro::ui {

// The text of relative id `id` in the language `languageBase`.
QString Tx(int languageBase, int id);

// The folder of the program's data files, ending with a separator: the
// program's own folder when it holds instrdef/, otherwise the installed data
// folder (<prefix>/share/sonaro/).
std::string ProgramDataFolder();

// Hooks the tests replace; the defaults show the real dialogs.
struct TUiHooks {
    // A message box; returns the button pressed.
    std::function<QMessageBox::StandardButton(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                              const QString& text, QMessageBox::StandardButtons buttons)>
        MessageBox;
    // File dialogs: return the chosen file, or an empty text for Cancel.
    std::function<QString(QWidget* parent, const QString& folder, const QString& filter, int selectedFilter)> OpenFile;
    std::function<QString(QWidget* parent, const QString& proposed, const QString& filter)> SaveFile;
    // The colour dialog: returns an invalid colour for Cancel.
    std::function<QColor(QWidget* parent, const QColor& initial)> PickColor;
    // Opens a file with the program the system associates with it.
    std::function<bool(const QString& path)> OpenWithSystem;
    // Plays one of the click sounds ("PIKUP", "PIKDN").
    std::function<void(const QString& name)> PlaySound;
};
TUiHooks& Hooks();

// Questions: caption "Confirm" (id 403), question icon.
QMessageBox::StandardButton Confirm(QWidget* parent, int languageBase, const QString& text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No);
// Refusals and notices: caption "Info" (id 957), information icon.
void Info(QWidget* parent, int languageBase, const QString& text);
// A message without caption text or icon of its own.
void Plain(QWidget* parent, const QString& text);

// A text of the table with its printf-style placeholders filled.
QString Fmt(const QString& text, const std::vector<MessageArg>& args);
QString Fmt(const QString& text, const QString& arg);

// A menu caption as the name of an undo step: without accelerator marks and
// without a key hint in brackets ("Delete [Delete]" -> "Delete").
QString StepName(const QString& caption);

// Qt's own texts (Yes, No, Cancel, the file dialogs) in the language of the
// program, from the translations the system ships; English needs none.
void InstallQtTranslations(int languageBase);

// "%03.3d-%02.2d".
QString BarBeatText(int bar, int beat);

// The two "bar-beat" entries of a tool range: Backspace and Delete move the
// caret (the mask never gets holes), leaving an entry completes it from what
// it held on entry, and the pair stays in order. True when `event` is used up.
bool BarBeatRangeEvent(QLineEdit* edit, QLineEdit* from, QLineEdit* thru, QEvent* event, QString& onEntry);

}  // namespace sonaro::ui
