#pragma once
// Why a listed file could not be converted or previewed, worded once for the
// converter's closing box and the range picker's preview line.

#include <QString>

class IVideoEdit;

// The file is still there and can be read.
bool listedFileReadable(const QString& path);

// The reason for a listed file that is gone or cannot be read any more.
QString unreadableFileReason();

// The reason for a file whose job failed: unreadableFileReason() when the
// file is no longer `readable`, else the engine's own reason.
QString fileFailureReason(bool readable, const QString& engineReason);

// The reason for a file that is there but whose length cannot be read.
QString noLengthReason();

// Why a job on the listed file `path` failed, worded as a run says it: the
// file gone or unreadable, no length in it (no media: the engine may only
// find its timeline empty), else the engine's own reason.
QString listedFileFailure(const QString& path, IVideoEdit* engine, const QString& engineReason);

// One line of reasons: the file name(s), then why.
QString failureLine(const QString& names, const QString& reason);
