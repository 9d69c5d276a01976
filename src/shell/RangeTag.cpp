/*
 * Reads and writes a row's Tag. ParseRangeTag splits at the last one or two separators unless the
 * whole tag names an existing file. MakeRangeTag always writes both sides.
 */
#include "RangeTag.h"

#include <QFileInfo>

RangeTag ParseRangeTag(const QString& tag)
{
    RangeTag out;
    out.path = tag;
    const qsizetype last = tag.lastIndexOf(RangeSeparator);
    if (last < 0 || QFileInfo(tag).isFile())
        return out;
    // Separators never overlap: "a*/*/*b" holds one, not two.
    const qsizetype from = last - RangeSeparator.size();
    const qsizetype before = from >= 0 ? tag.lastIndexOf(RangeSeparator, from) : -1;
    if (before >= 0) {
        out.path = tag.left(before);
        out.hasStart = out.hasEnd = true;
        out.start = tag.mid(before + RangeSeparator.size(), last - before - RangeSeparator.size());
        out.end = tag.mid(last + RangeSeparator.size());
    } else {
        out.path = tag.left(last);
        out.hasStart = true;
        out.start = tag.mid(last + RangeSeparator.size());
    }
    return out;
}

QString MakeRangeTag(const QString& path, const QString& start, const QString& end)
{
    return path + RangeSeparator + start + RangeSeparator + end;
}
