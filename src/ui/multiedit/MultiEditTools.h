// What the multi-editor's tool bar runs: asks for the tool's values through
// the data-enter dialogs, then applies the tool as one step of the edit path
// (named after the tool, with the tool's own undo snapshot).
#pragma once

#include <QString>

#include "MultiEditRange.h"

class QWidget;

namespace sonaro::ui {

class TSongDocument;
class TGetDaneDlg;
class TMiniDaneDlg;

class TMultiEditTools {
public:
    TMultiEditTools(TSongDocument* doc, QWidget* parent);
    ~TMultiEditTools();
    TMultiEditTools(const TMultiEditTools&) = delete;
    TMultiEditTools& operator=(const TMultiEditTools&) = delete;

    // The range is the two bar-beat entries (a range picked backwards is put
    // in order); true when the song changed.
    bool RunRangeTool(TRangeTool tool, int channel, const QString& fromBarBeat, const QString& thruBarBeat);

    TGetDaneDlg* Dialog() const { return dane_; }
    TMiniDaneDlg* MiniDialog() const { return mini_; }

private:
    // Says why a tool did nothing; false.
    bool Refused(TRangeRefusal why);

    TSongDocument* Doc;
    QWidget* parent_;
    TGetDaneDlg* dane_;
    TMiniDaneDlg* mini_;
};

}  // namespace sonaro::ui
