// What the channel-message editors share: the channel box in its group, the
// value bars and labels, the row of the Apply and Cancel buttons, and the
// write of one channel message through the edit path.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class QBoxLayout;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;

namespace sonaro::ui {

// A group holding a box of the sixteen channels; `boxName` is the box's
// member and object name.
QGroupBox* MakeChannelGroup(QWidget* parent, QComboBox*& box, const char* boxName);
// The group's caption "Channel" and the items "Channel 01".."Channel 16" in
// the language; the box keeps its choice.
void LoadChannelGroup(QGroupBox* group, QComboBox* box, int languageBase);

// "[64] E3".
QString NoteLabelText(int key);

// A horizontal bar of low..high, and a label wide enough for its widest text
// so that the bar does not jump while it moves.
QSlider* MakeValueBar(QWidget* parent, const char* name, int low, int high);
QLabel* MakeValueLabel(QWidget* parent, const char* name, const QString& widest);
// A group holding such a bar of 0..127 and its label side by side.
QGroupBox* MakeBarGroup(QWidget* parent, const char* groupName, QSlider*& bar, const char* barName, QLabel*& label,
                        const char* labelName, const QString& widest);
// The dialog's layout: the groups on top, the channel group in a row of its
// own, the apply row at the bottom; the size follows the texts.
void LayOutChannelDialog(QDialog* dialog, const std::vector<QWidget*>& top, QGroupBox* channel, QBoxLayout* buttons);

// OkBtn ("Apply") and AnulujBtn ("Cancel") at the right of a row; Cancel
// rejects the dialog, OK is the caller's to connect.
QBoxLayout* MakeApplyRow(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel);
void LoadApplyRow(QPushButton* ok, QPushButton* cancel, int languageBase);

class TSongDocument;

// Apply of the editors without logic of their own: writes the channel (-1:
// kept) and the data bytes into the message of `status` at `index` through
// the edit path, then accepts the dialog. When the event is no longer there,
// says so and rejects it: nothing is written.
void ApplyChannelMessage(QDialog* dialog, TSongDocument* doc, int index, int32_t status, int channel,
                         const std::vector<int>& data);

}  // namespace sonaro::ui
