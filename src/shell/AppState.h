#pragma once
// State shared by the windows of one program.

#include <QString>

// The program's command line after its own path, as handed over.
inline QString StartWord;

// Whose list the shared pop-up menu and range picker act on:
// 1 the converter window, 2 the merge window.
inline qint32 WindowMode = 0;

// Set when an added file was already listed; reported once per add batch.
inline bool DuplicateSeen = false;

// "Quillon Converted Files" in the user's home folder: the output folder a
// window starts with, and the only one the run ever creates.
QString DefaultOutputFolder();

// The folder of the program, where its artwork, profiles and siblings lie.
// Tests may point it elsewhere; an empty text restores the default.
QString ProgramFolder();
void setProgramFolder(const QString& folder);
