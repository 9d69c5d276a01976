#pragma once
// Cutting an animated GIF into single-frame GIFs in memory and decoding each.
// Every read of the file's bytes is bounds-checked; the logical screen is
// capped at MaxScreenSide pixels a side.

#include <QByteArray>
#include <QImage>
#include <QPoint>

#include <vector>

struct GifFrame
{
    QImage image;        // the frame's pixels (transparent where the frame is); null if it did not load
    int delayMs = 10;    // 1..65535
    int disposal = 0;    // 3-bit disposal method
    QPoint pos;          // place on the display
};

struct GifSplit
{
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<GifFrame> frames;
};

constexpr int MaxScreenSide = 4096;

// The frames of a GIF file's bytes; no frames for bytes that do not begin
// with "GIF" or are too short for a logical screen descriptor.
GifSplit SplitGifFrames(const QByteArray& bytes);
