#pragma once
// The audio exports: each plans an audio-only render of the timeline's sound.
//
// export  muxer  encoder                    arguments
// MP3     mp3    libmp3lame, stereo         sample rate (Hz), bit rate (kbit/s); both moved
//                                           to the nearest MP3 value; <= 0 refused
// WAV     wav    pcm_u8 / pcm_s16le /       channels 1..8, sample rate 1000..384000 Hz,
//                pcm_s24le / pcm_s32le      bytes per sample 1..4; others refused
// WMA     asf    wmav2                      the system profile of ProfileIndex (a video
//                                           profile lends its sound settings)
// AMR     amr    libopencore_amrnb          AMR-NB, 8 kHz mono, 12.2 kbit/s
// M4A     ipod   aac                        texts of bit rate (bit/s; below 1000 read as
//                                           kbit/s), sample rate (Hz) and channels (1..8,
//                                           more than 6 become 6),
//                                           C locale; a text that is no number refused

#include "EngineSettings.h"
#include "OutputPlan.h"

#include <string>
#include <string_view>

// Whether the export of that kind can take `text` for one of its arguments,
// named Mp3SampleRate, Mp3BitRate (kbit/s), WavChannels, WavSampleRate,
// WavBytesPerSample, M4aBitRate, M4aSampleRate, M4aChannels: a whole number
// the encoder holds at all (the M4A texts as planM4aExport reads them). A
// value held but moved for another argument's sake (MP3 bit rates at low
// sample rates) fits. `takes` says what it takes; false for an unknown name.
bool exportArgumentFits(std::string_view name, std::string_view text, std::string& takes);

// Each answers false with a reason when the arguments cannot be used.
bool planMp3Export(int sampleRate, int bitRateKbps, OutputPlan& plan, std::string& why);
bool planWavExport(int channels, int sampleRate, int bytesPerSample, OutputPlan& plan,
                   std::string& why);
bool planWmaExport(const EngineSettings& settings, OutputPlan& plan, std::string& why);
bool planAmrExport(OutputPlan& plan, std::string& why);
bool planM4aExport(const std::string& bitRate, const std::string& sampleRate,
                   const std::string& channels, OutputPlan& plan, std::string& why);
