/*
 * The shell's number, size, path and search helpers, each standing alone. FormatFileSize reads a
 * file's length and hands it to FormatSizeText, which rounds MB and GB through RoundHalfEven and
 * prints them with ShortNumber. KivoFind reports a bad start through MsgBox, so tests can answer
 * it through MessageService. AutoSizeColumns lets a ListColumnFit attached to the list trim its
 * result.
 */
#include "Utilities.h"

#include "ListColumnFit.h"

#include "Errors.h"
#include "MessageService.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTreeWidget>

#include <cmath>

double RoundHalfEven(double value, int digits)
{
    // digits is clamped to 0..15, so a negative count rounds to whole numbers; a value too large
    // to scale comes back unchanged.
    digits = qBound(0, digits, 15);
    const double scale = std::pow(10.0, digits);
    const double scaled = value * scale;
    if (!std::isfinite(scaled))
        return value;
    // nearbyint follows the current rounding mode, ties to even by default: at 0 digits 2.5 gives
    // 2 and 3.5 gives 4.
    return std::nearbyint(scaled) / scale;
}

QString ShortNumber(double value)
{
    // 15 significant digits, the shortest form; "." as decimal point.
    QString text = QString::number(value, 'g', 15);
    // 'g' formatting of negative zero gives "-0", which is written as plain 0.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString FormatSizeText(qint64 bytes, qint16 digits, qint32 unit, bool showUnit)
{
    // Auto picks the largest unit the count reaches: 1536 bytes selects KB and prints "2 KB".
    if (unit == SizeAuto) {
        if (bytes < 1024)
            unit = SizeBytes;
        else if (bytes < 1048576)
            unit = SizeKB;
        else if (bytes < 1073741824)
            unit = SizeMB;
        else
            unit = SizeGB;
    }
    QString text;
    QString unitText;
    switch (unit) {
    case SizeBytes:
        // A whole count: rounding to any number of decimals leaves it alone.
        text = QString::number(bytes);
        unitText = QStringLiteral(" Bytes");
        break;
    case SizeKB:
        // Kilobytes are whole: rounded half to even before the digits apply.
        text = QString::number(qint64(std::nearbyint(double(bytes) / 1024.0)));
        unitText = QStringLiteral(" KB");
        break;
    case SizeMB:
        // E.g. 1572864 bytes is exactly 1.5 MB; at 0 digits it rounds to 2 and prints "2 MB".
        text = ShortNumber(RoundHalfEven(double(bytes) / 1048576.0, digits));
        unitText = QStringLiteral(" MB");
        break;
    case SizeGB:
        text = ShortNumber(RoundHalfEven(double(bytes) / 1073741824.0, digits));
        unitText = QStringLiteral(" GB");
        break;
    default:
        // Unknown unit: the bare byte count, never a unit text.
        return QString::number(bytes);
    }
    if (showUnit)
        text += unitText;
    return text;
}

QString FormatFileSize(const QString& path, qint16 digits, qint32 unit, bool showUnit)
{
    const QFileInfo info(path);
    // An empty path, a missing file and a folder all give the same file-not-found error.
    if (path.isEmpty() || !info.exists() || info.isDir())
        throw RuntimeError::fileNotFound(path);
    return FormatSizeText(info.size(), digits, unit, showUnit);
}

QString FileNameFromPath(const QString& path, bool keepExtension)
{
    int dot = -1;
    int i = int(path.size()) - 1;
    // One backward pass finds the last '/' and, after it, the last dot: "a/b.tar.gz" without its
    // extension gives "b.tar"; dots before the last '/' are never seen.
    for (; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('/'))
            break;
        if (c == QLatin1Char('.') && dot < 0)
            dot = i;
    }
    const int begin = i + 1;
    if (!keepExtension && dot >= 0)
        return path.mid(begin, dot - begin);
    return path.mid(begin);
}

QString FolderFromPath(const QString& path)
{
    const int cut = int(path.lastIndexOf(QLatin1Char('/')));
    // A bare name has no folder and is refused; "/a" gives "", the root folder.
    if (cut < 0)
        throw RuntimeError::invalidArgument();
    return path.left(cut);
}

QString JoinFolderAndName(const QString& folder, const QString& name)
{
    // An empty folder still gets a separator: "" and "x" give "/x".
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

qint32 KivoFind(const QString& text, const QString& find, qint16 mode, qint32 start,
                bool caseSensitive)
{
    static const QString title = QStringLiteral("KivoFind - Function Error");
    if (text.size() < start) {
        MsgBox(QStringLiteral("Start position can not be larger than the text you are searching in."),
               MessageService::Ok, MessageService::Critical, title);
        return 0;
    }
    if (start <= 0) {
        MsgBox(QStringLiteral("Start position can not be less than integer \u00AB1\u00BB"),
               MessageService::Ok, MessageService::Critical, title);
        return 0;
    }
    if (find.isEmpty())
        return 0;

    // Case is folded by lowering both sides once, so the comparison itself stays case-sensitive.
    const QString hay = caseSensitive ? text : text.toLower();
    const QString needle = caseSensitive ? find : find.toLower();
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
    // The search never yields to the event loop: a click handled half-way
    // through could change the list its caller is filling.
    qint32 hits = 0;
    qint32 last = 0;
    // i is the 1-based position; near the end mid gives a shorter view that cannot equal needle.
    // E.g. "aaa" with "aa" in mode 0 from 1 hits at 1 and 2, giving 2.
    for (qint32 i = start; i <= qint32(hay.size()); ++i) {
        if (QStringView(hay).mid(i - 1, needle.size()).compare(needle, cs) != 0)
            continue;
        ++hits;
        // -1 stops at the first hit, -2 keeps the latest, a positive mode stops at that hit's
        // number, and any other negative mode counts but ends with 0.
        if (mode == -1)
            return i;
        if (mode == -2)
            last = i;
        else if (mode > 0 && hits == mode)
            return i;
    }
    if (mode == -2)
        return last;
    if (mode == 0)
        return hits;
    return 0;
}

void AutoSizeColumns(QTreeWidget* list, int column)
{
    if (!list)
        return;
    if (column >= 0) {
        if (column < list->columnCount())
            list->resizeColumnToContents(column);
    } else {
        for (int c = 0; c < list->columnCount(); ++c)
            list->resizeColumnToContents(c);
    }
    // A list that keeps its columns inside it gives the name no more than the room left.
    if (ListColumnFit* fit = ListColumnFit::of(list))
        fit->fit();
    list->viewport()->update();
}

QString TrimNull(const QString& text)
{
    // E.g. "ab\0cd" gives "ab".
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}
