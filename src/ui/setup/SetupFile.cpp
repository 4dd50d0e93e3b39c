/*
 * ReadImportFile reads the whole file through ReadWholeFile under a size cap, turns a too-large
 * result or any other read failure into its own reason for RefuseImport, and passes only a buffer
 * without a NUL byte to IniFile::OpenBytes. WriteExportFile hands the text as bytes to
 * WriteFileAtomically and reports any result other than Ok through RefuseWrite. Paths go through
 * QFile::encodeName, so the file layer gets the name in the local 8-bit encoding, while messages
 * show it with native separators.
 */
#include "SetupFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <vector>

#include "FileIO.h"
#include "UiCommon.h"

namespace sonaro::ui {

void RefuseImport(QWidget* parent, int languageBase, const QString& path, const QString& reason) {
    Info(parent, languageBase,
         Fmt(Tx(languageBase, 864), {QDir::toNativeSeparators(path).toStdString(), reason.toStdString()}));
}

std::optional<IniFile> ReadImportFile(QWidget* parent, int languageBase, const QString& path, std::uintmax_t maxSize) {
    std::vector<uint8_t> bytes;
    // Every result other than Ok and TooLarge shares the one generic reason text.
    switch (ReadWholeFile(QFile::encodeName(path).toStdString(), bytes, maxSize)) {
        case IoResult::Ok:
            break;
        case IoResult::TooLarge:
            RefuseImport(parent, languageBase, path, Tx(languageBase, 866));
            return std::nullopt;
        default:
            RefuseImport(parent, languageBase, path, Tx(languageBase, 865));
            return std::nullopt;
    }
    // The whole buffer is searched before parsing, so a file with binary content never reaches the
    // profile parser.
    if (std::find(bytes.begin(), bytes.end(), uint8_t{0}) != bytes.end()) {
        RefuseImport(parent, languageBase, path, Tx(languageBase, 867));
        return std::nullopt;
    }
    IniFile ini;
    ini.OpenBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return ini;
}

void RefuseWrite(QWidget* parent, int languageBase, const QString& path) {
    Info(parent, languageBase, Fmt(Tx(languageBase, 869), QDir::toNativeSeparators(path)));
}

bool WriteExportFile(QWidget* parent, int languageBase, const QString& path, const std::string& text) {
    if (WriteFileAtomically(QFile::encodeName(path).toStdString(), std::vector<uint8_t>(text.begin(), text.end())) ==
        IoResult::Ok)
        return true;
    RefuseWrite(parent, languageBase, path);
    return false;
}

}  // namespace sonaro::ui
