// Settings files the user exports and imports from the setup dialogs: plain
// profile text, written atomically; a file to import is read whole and
// refused, with a message naming it and the reason, before anything changes.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "IniFile.h"

class QWidget;

namespace sonaro::ui {

// "The file %s cannot be imported: %s."
void RefuseImport(QWidget* parent, int languageBase, const QString& path, const QString& reason);
// The profile in the file; nullopt (after the message) when the file cannot be
// read, is larger than `maxSize` or holds a NUL byte.
std::optional<IniFile> ReadImportFile(QWidget* parent, int languageBase, const QString& path, std::uintmax_t maxSize);
// "The file %s cannot be written."
void RefuseWrite(QWidget* parent, int languageBase, const QString& path);
// Writes `text` in the place of `path` at once; false (after the message) when it failed.
bool WriteExportFile(QWidget* parent, int languageBase, const QString& path, const std::string& text);

}  // namespace sonaro::ui
