/*
 * The about box is a modal frameless dialog showing the logo, drawn from the vector picture into a
 * 96-pixel square, with the name in a bold font of double size. The version, comments and licence
 * list come from LoadTexts in the current language, and the list of linked libraries is appended
 * to its heading. With no system frame, the box fills and outlines itself. A left-button press
 * records where the window was grabbed, moves while the button is held place the window, and the
 * release ends the drag.
 */
#include "AboutForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "SongDocument.h"
#include "UiCommon.h"

namespace sonaro::ui {

namespace {

// The logo, drawn from its vector picture at whatever scale the screen has.
class TLogo : public QWidget {
public:
    explicit TLogo(QWidget* parent) : QWidget(parent), svg_(QStringLiteral(":/pictures/sonaro")) {
        setFixedSize(96, 96);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The picture is stretched to the whole widget, so it scales with the fixed size rather
        // than with its own proportions.
        svg_.render(&p, QRectF(rect()));
    }

private:
    QSvgRenderer svg_;
};

// What the program is linked with, as its build files name them.
QString Libraries() {
    QStringList lines = {
        QStringLiteral("Qt 6 \u2014 GNU LGPL v3"),
        QStringLiteral("RtMidi \u2014 MIT-style licence"),
        QStringLiteral("FluidSynth \u2014 GNU LGPL v2.1 or later"),
        QStringLiteral("Hyphen (libhyphen) \u2014 MPL 1.1 / GPL 2.0 / LGPL 2.1"),
    };
#if defined(Q_OS_LINUX)
    // RtMidi's ports on Linux.
    lines << QStringLiteral("JACK \u2014 GNU LGPL v2.1 or later")
          << QStringLiteral("ALSA \u2014 GNU LGPL v2.1 or later");
#endif
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

TAboutBox::TAboutBox(TSongDocument* doc, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), Doc(doc) {
    // The resources must be registered before the logo below loads its picture from them.
    SonaroInitResources();
    setObjectName(QStringLiteral("AboutBox"));
    setModal(true);

    ProgramIcon = new TLogo(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProductName = new QLabel(QStringLiteral("Sonaro"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont big = ProductName->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    ProductName->setFont(big);
    Version = new QLabel(this);
    Version->setObjectName(QStringLiteral("Version"));
    Comments = new QLabel(this);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setWordWrap(true);
    // The minimum width of about 44 average characters keeps the wrapped text from folding into a
    // narrow column.
    Comments->setMinimumWidth(Comments->fontMetrics().averageCharWidth() * 44);
    LibrariesLbl = new QLabel(this);
    LibrariesLbl->setObjectName(QStringLiteral("LibrariesLbl"));
    LibrariesLbl->setWordWrap(true);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* name = new QVBoxLayout;
    name->addWidget(ProductName);
    name->addWidget(Version);
    name->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addLayout(name, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(20, 20, 20, 16);
    main->setSpacing(12);
    main->addLayout(top);
    main->addWidget(Comments);
    main->addWidget(LibrariesLbl);
    main->addLayout(buttons);
    // With SetFixedSize the dialog takes exactly its layout's size hint and cannot be resized.
    main->setSizeConstraint(QLayout::SetFixedSize);

    LoadTexts();
}

void TAboutBox::LoadTexts() {
    const int base = Doc->LanguageBase;
    setWindowTitle(Tx(base, 750));
    Version->setText(Tx(base, 752) + QLatin1Char(' ') + QStringLiteral(SONARO_VERSION));
    Comments->setText(Tx(base, 755));
    LibrariesLbl->setText(Tx(base, 843) + QLatin1Char('\n') + Libraries());
}

void TAboutBox::paintEvent(QPaintEvent*) {
    // Without a frame of the system the box draws its own edge.
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(QPen(palette().mid().color(), 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TAboutBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
    dragging_ = true;
    // The offset from the frame's top left corner keeps the window from jumping to the pointer
    // when the drag starts.
    grab_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void TAboutBox::mouseMoveEvent(QMouseEvent* event) {
    // The window moves only if the drag began with a left press and the left button is still held;
    // otherwise the base class handles the event.
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return QDialog::mouseMoveEvent(event);
    move(event->globalPosition().toPoint() - grab_);
    event->accept();
}

void TAboutBox::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}

}  // namespace sonaro::ui
