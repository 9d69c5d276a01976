#pragma once
// A row's Tag: a plain path, or a range tag path "*/*" start "*/*" end with
// "Not selected" for no limit on a side.
//
// A path may itself hold "*/*" (a folder named "x*" holding "*y.avi"), so a
// tag is read from its end: a tag that names an existing file is a plain
// path; otherwise the last two pieces are start and end and everything
// before them is the path (one piece after the path: the start only).

#include <QString>

struct RangeTag {
    QString path;
    bool hasStart = false;
    bool hasEnd = false;
    QString start;              // as written in the tag
    QString end;
};

inline const QString RangeSeparator = QStringLiteral("*/*");
inline const QString NotSelected = QStringLiteral("Not selected");

RangeTag ParseRangeTag(const QString& tag);
QString MakeRangeTag(const QString& path, const QString& start, const QString& end);
