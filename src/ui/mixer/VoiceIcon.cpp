#include "VoiceIcon.h"

#include <QAbstractButton>
#include <QIcon>

#include "VoiceMap.h"

namespace sonaro::ui {

void ShowVoice(QAbstractButton* button, const VoiceMap& voices, int channel, int msb, int lsb, int program) {
    const QString category = QString::fromStdString(VoiceCategory(msb, lsb, program, voices.IconRanges));
    const int hash = category.indexOf(QLatin1Char('#'));
    QString icon = hash < 0 ? category : category.left(hash);
    QString text = hash < 0 ? QString() : category.mid(hash + 1).left(20);
    // The drum channel plays a kit wherever the definition names one, also at
    // the plain GM address (bank 0, program 0).
    if (channel == 9) {
        const std::string kit = voices.drumKitOf(msb, lsb, program);
        if (!kit.empty() && kit != "X") {
            icon = QStringLiteral("PRDRM");
            text = QString::fromStdString(kit).left(18) + QStringLiteral(": ");
        }
    }
    button->setIcon(icon.isEmpty() ? QIcon() : QIcon(QStringLiteral(":/pictures/") + icon));
    button->setToolTip(text + QStringLiteral("%1-%2-%3").arg(msb).arg(lsb).arg(program + 1));
}

}  // namespace sonaro::ui
