// sonaro: the editor.
#include <QApplication>
#include <QIcon>

#include "_MainForm.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationName(QStringLiteral("Sonaro"));
    QApplication::setApplicationVersion(QStringLiteral(SONARO_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/sonaro")));
    QApplication::setDesktopFileName(QStringLiteral("sonaro"));
    sonaro::ui::T_MainWindow::TOptions options;
    QStringList args = QApplication::arguments();
    // The program's own path is the first argument and is removed; the window opens the first of
    // the remaining arguments as a song.
    args.removeFirst();
    options.Arguments = args;
    sonaro::ui::T_MainWindow window(std::move(options));
    window.show();
    return app.exec();
}
