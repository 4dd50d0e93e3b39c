// The about box: a window without border, moved by dragging it anywhere, with
// the painted logo, the name and version, what the program is for, and the
// libraries it is built on with their licences.
#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QPushButton;

namespace sonaro::ui {

class TSongDocument;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(TSongDocument* doc, QWidget* parent = nullptr);

    TSongDocument* Doc;
    QWidget* ProgramIcon;  // the logo
    QLabel* ProductName;   // "Sonaro"
    QLabel* Version;       // "version: 0.1.0"
    QLabel* Comments;      // what the program is for
    QLabel* LibrariesLbl;  // the libraries and their licences
    QPushButton* OKButton;

    void LoadTexts();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool dragging_ = false;
    QPoint grab_;  // where the window was taken, from its top left corner
};

}  // namespace sonaro::ui
