/*
 * Maps setting names to EngineSettings fields and turns the settings into an output plan.
 * applySetting and settingText look up a name in kIntMembers, which ties each name to an int
 * member pointer and an allowed range; texts go through parseInt. resolveOutputSpec builds an
 * OutputSpec from OutputFormat, and only codes 8 and 12 succeed.
 */
#include "EngineSettings.h"

#include <charconv>
#include <cmath>

namespace {

// Whole number from a text such as "320", " 320 " or "320.0" (C locale).
std::optional<int> parseInt(std::string_view text)
{
    // Only spaces are trimmed; a tab or newline makes the parse fail.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    double value = 0;
    // The text is parsed as a double so "320.0" is accepted, and all of it must be used: "320px"
    // and "" fail.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    // The range check before converting keeps int() defined for huge values such as "1e12".
    if (value < -2147483648.0 || value > 2147483647.0)
        return std::nullopt;
    // Fractions round by the current mode, which by default is to nearest with ties to even: "2.5"
    // gives 2.
    return int(std::nearbyint(value));
}

struct IntMember
{
    const char* name;
    // A member pointer lets one loop read or write any listed field.
    int EngineSettings::*field;
    int min, max;
};

const IntMember kIntMembers[] = {
    {"OutputFormat", &EngineSettings::OutputFormat, 0, 17},
    {"OutputWidth", &EngineSettings::OutputWidth, 0, 8192},
    {"OutputHeight", &EngineSettings::OutputHeight, 0, 8192},
    {"ColorDepth", &EngineSettings::ColorDepth, 1, 32},
};

} // namespace

bool applySetting(EngineSettings& settings, std::string_view name, std::string_view text)
{
    for (const IntMember& m : kIntMembers) {
        if (name != m.name)
            continue;
        auto v = parseInt(text);
        // A number outside the member's range is refused the same way as bad text: OutputWidth
        // "9000" returns false and keeps the old width.
        if (!v || *v < m.min || *v > m.max)
            return false;
        settings.*m.field = *v;
        return true;
    }
    return false;
}

std::optional<std::string> settingText(const EngineSettings& settings, std::string_view name)
{
    for (const IntMember& m : kIntMembers)
        if (name == m.name)
            return std::to_string(settings.*m.field);
    return std::nullopt;
}

bool resolveOutputSpec(const EngineSettings& s, OutputSpec& spec, std::string& why)
{
    // The spec is reset first, so nothing from an earlier call survives, even when this one fails.
    spec = OutputSpec{};
    spec.video.width = s.OutputWidth;
    spec.video.height = s.OutputHeight;
    switch (s.OutputFormat) {
    case 8: // AVI
        spec.muxer = "avi";
        spec.video.encoder = "mpeg4";
        spec.video.bitRate = 2000000;
        spec.audio.encoder = "libmp3lame";
        spec.audio.bitRate = 128000;
        return true;
    case 12: // MP4
        spec.muxer = "mp4";
        spec.muxerOptions = {{"movflags", "+faststart"}};
        spec.video.encoder = "libx264";
        spec.video.pixelFormat = "yuv420p";
        spec.video.options = {{"preset", "veryfast"}, {"crf", "23"}};
        spec.audio.encoder = "aac";
        spec.audio.bitRate = 128000;
        return true;
    default:
        why = "output format " + std::to_string(s.OutputFormat) + " is not available";
        return false;
    }
}
