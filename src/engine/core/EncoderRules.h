#pragma once
// What each encoder and muxer accepts, and how a planned output is brought
// within it. Every output format and export runs its plan through
// adaptToEncoders, so a value a window offers never makes an encoder refuse:
// it moves to the nearest value the encoder takes.

#include "OutputPlan.h"

#include <span>
#include <string>
#include <vector>

// The allowed value nearest to `value` (the larger one on a tie).
int nearestOf(int value, std::span<const int> allowed);

// Adapts sizes, frame rates, sample rates, channels and bit rates of `plan`
// to its encoders and muxer:
// - mpeg1video/mpeg2video: the MPEG frame-rate list (23.976 24 25 29.97 30 50
//   59.94 60); no rate given means 25.
// - h263: 128x96, 176x144, 352x288, 704x576 or 1408x1152; h261: 176x144 or
//   352x288 (nearest by area; no size given means 176x144).
// - rv10 sizes in multiples of 16; rv20, h263p and cinepak of 4 (nearest);
//   gif any; all others of 2 (4:2:0 frames; an odd side loses a pixel).
// - frame limits: mpeg1video/mpeg2video 4094, mpeg4 8190, h263p 2048x1152,
//   svq1 4094 and 5.76 million pixels; larger frames are fitted within,
//   keeping their shape.
// - flv, swf and gif muxers store no pixel shape, and mpeg1video/mpeg2video
//   only a few: a source's size is taken with square pixels.
// - rm muxer: rv10/rv20 video and ac3 audio only (others become rv20/ac3).
// - flv and swf muxers: audio at 11025, 22050 or 44100 Hz.
// - mp2, libmp3lame, ac3, aac, wmav2, amr_nb: their sample-rate and bit-rate
//   tables (wmav2 needs at least 24 kbit/s and at most 48 kHz; AMR-NB is
//   8 kHz mono, 4.75 to 12.2 kbit/s); at most 2 channels except ac3 and aac.
//   mp2 takes any bit rate within its tables' span, written at the nearest.
//
// Every value given (not 0 = "the source's") that moves is told in
// plan.adjustments, with what the encoder holds; a size given with a
// fraction (givenWidth) is told as given.
void adaptToEncoders(OutputPlan& plan);

// What an encoder holds in any of its modes: a value outside it can never be
// written, while one inside may still move for another setting's sake (MP3
// bit rates at a low sample rate, H.263 sizes). A value fits when it is one
// of `values`, or lies within min..max when max >= min.
struct HeldValues
{
    std::vector<double> values;
    double min = 1, max = 0;
    bool holds(double value) const;
    // "11025, 22050 or 44100", "1 to 2", "0 or 16 to 4096".
    std::string text() const;
};

// Sample rates (Hz) of an audio encoder in a muxer.
HeldValues heldSampleRates(const std::string& encoder, const std::string& muxer);
// Bit rates (bit/s) of an audio encoder.
HeldValues heldAudioBitRates(const std::string& encoder);
// Channel counts of an audio encoder.
HeldValues heldChannels(const std::string& encoder);
// Frame rates of a video encoder.
HeldValues heldFrameRates(const std::string& encoder);
// Picture sides of a video encoder given as a size (0 = the source's).
HeldValues heldSides(const std::string& encoder);
// Two values within `a` and within `b`.
HeldValues heldWithin(const HeldValues& a, const HeldValues& b);
