#pragma once
// Small stateless helpers shared by the converter, merge and audio windows
// and the range picker. Paths use '/' as their separator. Numbers are
// written in the C locale.

#include <QString>

class QTreeWidget;

// Units of FormatFileSize.
enum SizeUnit : qint32 { SizeAuto = 0, SizeBytes = 1, SizeKB = 2, SizeMB = 3, SizeGB = 4 };

// Size text of a file such as "12.4 MB". Throws RuntimeError (53) when the
// file's length cannot be read.
QString FormatFileSize(const QString& path, qint16 digits, qint32 unit, bool showUnit);
// The same for a byte count; sizes are 64-bit.
QString FormatSizeText(qint64 bytes, qint16 digits, qint32 unit, bool showUnit);

// The name after the last separator, with or without its last extension.
QString FileNameFromPath(const QString& path, bool keepExtension);
// Everything before the last separator ("" for a file in the root folder).
// Throws RuntimeError (5) for a path without a separator.
QString FolderFromPath(const QString& path);
// folder and name joined by one separator; "" is the root folder.
QString JoinFolderAndName(const QString& folder, const QString& name);

// Position (1-based) of the first (mode -1), last (-2) or n-th (n > 0) hit
// of find in text from start on, or the number of hits (mode 0); 0 when
// none. Hits may overlap. A start beyond the text or below 1 is reported in
// a message box and gives 0.
qint32 KivoFind(const QString& text, const QString& find, qint16 mode, qint32 start,
                bool caseSensitive);

// Sizes one column (index from 0), or every column for -1, to its widest content.
void AutoSizeColumns(QTreeWidget* list, int column = -1);

// The text up to its first NUL, or the whole text.
QString TrimNull(const QString& text);

// Half-to-even rounding to a number of decimals.
double RoundHalfEven(double value, int digits);
// A number in its shortest C-locale form: no trailing zeros, no point for
// whole numbers.
QString ShortNumber(double value);
