#pragma once
// The themes a ThemeButton paints in, chosen by its Theme property.
//
// Adding a theme: write ThemeN.cpp defining `const ThemeLooks& themeNLooks()`
// (its five looks, one function each, one line per drawing step, drawn with
// the PaintFrame helpers), declare it below and put it into the table in
// Themes.cpp. The frame (PaintFrame::runTheme) draws the looks in their fixed
// order and adds the dotted focus, the icon and the caption.

#include "PaintFrame.h"

// The looks of a theme value; null when the value names no theme (nothing is
// drawn but, while hovered, the dotted focus).
const ThemeLooks* themeLooks(qint32 theme);

// The caption colour a theme takes over when it is set on a disabled button;
// false for a value that names no theme.
bool themeDisabledCaptionColour(qint32 theme, quint32& colour);

// The two rings of lines just inside the outline that themes 8 and 9 draw:
// outer top, left, bottom, right (one pixel in), then the inner ones (two
// pixels in) in the same order; `count` lines of them, each in its colour.
void drawRingLines(PaintFrame& f, const quint32* colours, int count);

const ThemeLooks& theme1Looks();
const ThemeLooks& theme2Looks();
const ThemeLooks& theme3Looks();
const ThemeLooks& theme4Looks();
const ThemeLooks& theme5Looks();
const ThemeLooks& theme6Looks();
const ThemeLooks& theme7Looks();
const ThemeLooks& theme8Looks();
const ThemeLooks& theme9Looks();
