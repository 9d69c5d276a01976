#pragma once
// What the merge window adds to each format button: the output file's
// extension and the Save dialog's one filter pair; and the Open dialog's
// filter of its Add Files.

#include "shell/DialogService.h"

#include <QList>

namespace merge {

struct SaveFormat {
    const char* button;     // object name of the format button
    const char* extension;  // CurrExt: no dot, lower case
    const char* label;      // the Save dialog's filter pair
    const char* pattern;
};

// In the order of fmt::buttons(); index with the same button index.
const QList<SaveFormat>& saveFormats();
const SaveFormat* saveFormat(int buttonIndex);
// The pair the window starts with: "WMV Files (*.WMV)", "*.wmv".
FileFilter wmvSaveFilter();

// "Add Files": the Open dialog's filter pairs, in order.
QList<FileFilter> addFilesFilters();

} // namespace merge
