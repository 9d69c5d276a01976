#pragma once
// The engine's output settings as typed values, and the rules that turn the
// windows' values (indices, numbers, unparsed box texts) into them.

#include "OutputSpec.h"

#include <optional>
#include <string>
#include <string_view>

struct EngineSettings
{
    int OutputFormat = 12;
    int OutputWidth = 0;   // 0 = keep the source size
    int OutputHeight = 0;
    int ColorDepth = 24;
};

// Stores one setting given as text (C locale). Answers false, leaving the
// setting unchanged, for an unknown name or a text that cannot be used.
bool applySetting(EngineSettings& settings, std::string_view name, std::string_view text);

// The current value of a setting as text; empty for an unknown name.
std::optional<std::string> settingText(const EngineSettings& settings, std::string_view name);

// Plans the output of a render with these settings. Answers false with a
// reason when the output format code cannot be written.
bool resolveOutputSpec(const EngineSettings& settings, OutputSpec& spec, std::string& why);
