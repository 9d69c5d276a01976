#pragma once
// What one render writes: container, and the video and audio encoders with
// their parameters. Formats fill it from the engine settings; the render
// pipeline follows it and nothing else.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using CodecOptions = std::vector<std::pair<std::string, std::string>>;

struct VideoOutPlan
{
    bool enabled = true;
    std::string encoder;          // FFmpeg encoder name, e.g. "libx264"
    int width = 0;                // 0 = the first video clip's width (made even); clips
    int height = 0;               // under 16 pixels a side count only when all are
    double givenWidth = 0;        // the size as the settings gave it, a fraction kept, for
    double givenHeight = 0;       // telling how it is written; 0 = width and height
    int sizeAlign = 2;            // when width/height are 0: the clip's size rounded down to a
                                  // multiple of this (some encoders need 4 or 16)
    int frameRateNum = 0;         // 0 = the highest of the video clips' own rates (a join
    int frameRateDen = 1;         // of slideshows: a multiple of it, see joinFrameRate)
    int64_t bitRate = 0;          // bit/s; 0 = the encoder's own rate control
    std::string pixelFormat;      // "" = the encoder's first supported format
    int gopSize = -1;             // -1 = encoder default
    int maxBFrames = -1;          // -1 = encoder default
    int sarNum = 0, sarDen = 1;   // sample aspect ratio written to the stream; 0 = square
    bool squarePixels = false;    // the container cannot carry a pixel shape: a source with
                                  // non-square pixels is scaled to square ones
    int maxWidth = 0;             // the encoder's largest frame (0 = no limit of its own);
    int maxHeight = 0;            // a larger one is fitted inside, keeping its shape
    int64_t maxArea = 0;
    CodecOptions options;         // codec options, generic or private (preset, crf, maxrate, ...)
    std::string postFilter;       // optional libavfilter graph run on the normalised frames
                                  // before encoding (one input, one output), e.g. GIF palettes
    bool fullChroma = false;      // normalise pictures to yuv444p (colour at every pixel), not
                                  // yuv420p: for encoders that work in RGB (GIF palettes)
};

struct AudioOutPlan
{
    bool enabled = true;
    std::string encoder;          // FFmpeg encoder name, e.g. "aac"
    int sampleRate = 44100;
    int channels = 2;
    int64_t bitRate = 128000;     // bit/s; 0 = encoder default
    std::string sampleFormat;     // "" = the encoder's first supported format
    CodecOptions options;
};

struct OutputPlan
{
    std::string muxer;            // FFmpeg muxer short name, e.g. "mp4"
    CodecOptions muxerOptions;
    VideoOutPlan video;
    AudioOutPlan audio;
    // Values given to the plan that its encoders hold only as other values,
    // one sentence each, as adaptToEncoders moved them ("" never).
    std::vector<std::string> adjustments;
};
