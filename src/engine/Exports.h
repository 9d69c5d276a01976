#pragma once
// The audio exports: each plans an audio-only render of the timeline's sound.

#include "EngineSettings.h"
#include "OutputSpec.h"

#include <string>

// Each answers false with a reason when the arguments cannot be used.
bool planMp3Export(int sampleRate, int bitRateKbps, OutputSpec& spec, std::string& why);
bool planWavExport(int channels, int sampleRate, int bytesPerSample, OutputSpec& spec,
                   std::string& why);
bool planWmaExport(const EngineSettings& settings, OutputSpec& spec, std::string& why);
bool planAmrExport(OutputSpec& spec, std::string& why);
bool planM4aExport(const std::string& bitRate, const std::string& sampleRate,
                   const std::string& channels, OutputSpec& spec, std::string& why);
