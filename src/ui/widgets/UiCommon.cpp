#include "UiCommon.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QSoundEffect>
#include <QTranslator>
#include <QUrl>

#include "DataFolder.h"
#include "Karaoke.h"
#include "StringTable.h"

void SonaroInitResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(pictures);
        Q_INIT_RESOURCE(sounds);
        return true;
    }();
    (void)done;
}

namespace sonaro::ui {

QString Tx(int languageBase, int id) {
    return QString::fromStdString(LoadText(languageBase + id));
}

std::string ProgramDataFolder() {
    std::string folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString();
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += QDir::separator().toLatin1();
    return DataFolder(folder);
}

namespace {
TUiHooks MakeDefaultHooks() {
    TUiHooks h;
    h.MessageBox = [](QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
                      QMessageBox::StandardButtons buttons) {
        QMessageBox box(icon, caption, text, buttons, parent);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    };
    h.OpenFile = [](QWidget* parent, const QString& folder, const QString& filter, int selectedFilter) {
        const QStringList filters = filter.split(";;");
        QString selected = filters.value(selectedFilter);
        return QFileDialog::getOpenFileName(parent, QString(), folder, filter, &selected);
    };
    h.SaveFile = [](QWidget* parent, const QString& proposed, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, QString(), proposed, filter);
    };
    h.PickColor = [](QWidget* parent, const QColor& initial) { return QColorDialog::getColor(initial, parent); };
    h.OpenWithSystem = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    h.PlaySound = [](const QString& name) {
        static QMap<QString, QSoundEffect*> effects;
        QSoundEffect*& effect = effects[name];
        if (!effect) {
            effect = new QSoundEffect(qApp);
            effect->setSource(QUrl(QStringLiteral("qrc:/sounds/") + name));
        }
        effect->play();
    };
    return h;
}
}  // namespace

TUiHooks& Hooks() {
    static TUiHooks hooks = MakeDefaultHooks();
    return hooks;
}

QMessageBox::StandardButton Confirm(QWidget* parent, int languageBase, const QString& text,
                                    QMessageBox::StandardButtons buttons) {
    return Hooks().MessageBox(parent, QMessageBox::Question, Tx(languageBase, 403), text, buttons);
}

void Info(QWidget* parent, int languageBase, const QString& text) {
    Hooks().MessageBox(parent, QMessageBox::Information, Tx(languageBase, 957), text, QMessageBox::Ok);
}

void Plain(QWidget* parent, const QString& text) {
    Hooks().MessageBox(parent, QMessageBox::NoIcon, QStringLiteral("Sonaro"), text, QMessageBox::Ok);
}

QString Fmt(const QString& text, const std::vector<MessageArg>& args) {
    return QString::fromStdString(FormatMessage(text.toStdString(), args));
}

QString Fmt(const QString& text, const QString& arg) {
    return Fmt(text, {arg.toStdString()});
}

QString BarBeatText(int bar, int beat) {
    return QStringLiteral("%1-%2").arg(bar, 3, 10, QChar('0')).arg(beat, 2, 10, QChar('0'));
}

QString StepName(const QString& caption) {
    QString text = caption;
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    text.remove(QRegularExpression(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*$")));
    return text.trimmed();
}

void InstallQtTranslations(int languageBase) {
    static QTranslator* installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    const char* code = languageBase == 1000   ? "pl"
                       : languageBase == 3000 ? "sk"
                       : languageBase == 4000 ? "de"
                       : languageBase == 5000 ? "nl"
                                              : nullptr;
    if (!code) return;
    auto* translator = new QTranslator;
    if (translator->load(QStringLiteral("qtbase_") + QLatin1String(code),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else {
        delete translator;  // no translations installed: Qt's texts stay English
    }
}

bool BarBeatRangeEvent(QLineEdit* edit, QLineEdit* from, QLineEdit* thru, QEvent* event, QString& onEntry) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Backspace) {
            edit->cursorBackward(false);
            return true;
        }
        if (key == Qt::Key_Delete) {
            edit->cursorForward(false);
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        onEntry = edit->text();
    } else if (event->type() == QEvent::FocusOut) {
        edit->setText(QString::fromStdString(CompletedBarBeat(edit->text().toStdString(), onEntry.toStdString())));
        std::string a = from->text().toStdString(), b = thru->text().toStdString();
        OrderBarBeatRange(a, b, edit == from);
        from->setText(QString::fromStdString(a));
        thru->setText(QString::fromStdString(b));
    }
    return false;
}

}  // namespace sonaro::ui
