#pragma once
// soundshift's two input modes and the Open dialog filter of each. The
// start word decides the mode once, before any window exists.

#include "shell/DialogService.h"

#include <QList>
#include <QString>

// 2 video-to-audio, 1 audio-to-audio.
inline qint32 InputMode = 1;

constexpr qint32 InputModeAudio = 1;
constexpr qint32 InputModeVideo = 2;

// "Video", exactly and alone, is video-to-audio; every other word audio-to-audio.
qint32 InputModeFor(const QString& startWord);

// The mode label's caption and the Open dialog's filter pairs of each mode.
QString VideoModeCaption();
QString AudioModeCaption();
QList<FileFilter> VideoFilters();
QList<FileFilter> AudioFilters();
