/*
 * Reads, checks and writes output profiles in a line-based "key = value" text form, and turns a
 * frames-per-second number into a whole-number fraction. readProfileFile caps the file size and
 * hands the bytes to parseProfileText. The parser fills a ProfileEntry that starts from its
 * defaults and commits it to the caller only once every line and the cross-key rules pass.
 * profileText writes the same keys back, and parseProfileText accepts its output, using
 * frameRateFraction to turn the written rate back into a fraction.
 */
#include "ProfileFiles.h"

#include "SettingsText.h"

#include <cmath>
#include <charconv>
#include <fstream>
#include <sstream>

namespace {

// One byte more than this is read, so a file of exactly this size passes and anything larger is
// refused.
constexpr std::streamsize kMaxFileBytes = 64 * 1024;

bool wholeKey(std::string_view value, int64_t min, int64_t max, int64_t& out)
{
    auto v = settingstext::whole(value, min, max);
    if (!v)
        return false;
    out = *v;
    return true;
}

} // namespace

void frameRateFraction(double fps, int& num, int& den)
{
    num = 0;
    den = 1;
    // Written as a negation so a NaN rate also ends at {0, 1}.
    if (!(fps > 0))
        return;
    for (int base : {24, 30, 60}) {
        double ntsc = base * 1000.0 / 1001.0;
        // For example, 29.97 is 0.00003 from 30000/1001 and is taken as NTSC; 29.98 is about 0.01
        // away and falls through to the thousandths form.
        if (std::fabs(fps - ntsc) < 0.006) {
            num = base * 1000;
            den = 1001;
            return;
        }
    }
    // Whole rates stay whole; others to 1/1000 of a frame per second.
    double r = std::nearbyint(fps);
    if (std::fabs(fps - r) < 1e-6) {
        num = int(r);
        return;
    }
    // For example, 12.5 becomes 12500/1000, the common divisor 500 is found, and the result is
    // 25/2.
    num = int(std::nearbyint(fps * 1000));
    den = 1000;
    int a = num, b = den;
    while (b) {
        int t = a % b;
        a = b;
        b = t;
    }
    num /= a;
    den /= a;
}

bool parseProfileText(std::string_view text, ProfileEntry& out, std::string& why)
{
    ProfileEntry p;
    bool haveVideoRate = false;
    // Drops a UTF-8 byte order mark so the first key still matches.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    int lineNo = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line without a newline is still read; the text then becomes empty and the loop
        // ends.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++lineNo;
        line = settingstext::trimmed(line);
        if (line.empty() || line.front() == '#')
            continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            why = "line " + std::to_string(lineNo) + " has no '='";
            return false;
        }
        std::string_view key = settingstext::trimmed(line.substr(0, eq));
        std::string_view value = settingstext::trimmed(line.substr(eq + 1));
        int64_t n = 0;
        bool ok = true;
        // Keys not matched below leave ok true and are skipped; a repeated key overwrites the
        // earlier value.
        if (key == "name") {
            p.name = std::string(value);
            ok = !p.name.empty() && p.name.size() <= 200;
        } else if (key == "audio_only") {
            auto f = settingstext::flag(value);
            ok = f.has_value();
            p.audioOnly = f.value_or(false);
        } else if (key == "width" || key == "height") {
            // Sizes from 1 to 15 are refused; 0 keeps the source size.
            ok = wholeKey(value, 0, 4096, n) && (n == 0 || n >= 16);
            (key == "width" ? p.width : p.height) = int(n);
        } else if (key == "frame_rate") {
            auto fps = settingstext::number(value);
            // A rate of 0 gives {0, 1}, meaning the source rate.
            ok = fps && (*fps == 0 || (*fps >= 1 && *fps <= 120));
            if (ok)
                frameRateFraction(*fps, p.frameRateNum, p.frameRateDen);
        } else if (key == "video_bit_rate") {
            ok = wholeKey(value, 8000, 50000000, n);
            p.videoBitRate = n;
            haveVideoRate = ok;
        } else if (key == "audio_bit_rate") {
            ok = wholeKey(value, 8000, 640000, n);
            p.audioBitRate = n;
        } else if (key == "audio_sample_rate") {
            ok = wholeKey(value, 8000, 96000, n);
            p.sampleRate = int(n);
        } else if (key == "audio_channels") {
            ok = wholeKey(value, 1, 2, n);
            p.channels = int(n);
        }
        if (!ok) {
            why = "line " + std::to_string(lineNo) + ": bad value for " + std::string(key);
            return false;
        }
    }
    if (p.name.empty()) {
        why = "the profile has no name";
        return false;
    }
    // Width and height must both be set or both be left at 0.
    if ((p.width == 0) != (p.height == 0)) {
        why = "the profile gives only one of width and height";
        return false;
    }
    if (!p.audioOnly && !haveVideoRate) {
        why = "the profile has no video_bit_rate";
        return false;
    }
    // Assigned only here, so on any failure the caller's entry is unchanged.
    out = std::move(p);
    return true;
}

bool readProfileFile(const std::string& path, ProfileEntry& out, std::string& why)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot open " + path;
        return false;
    }
    std::string text(size_t(kMaxFileBytes) + 1, '\0');
    in.read(text.data(), kMaxFileBytes + 1);
    std::streamsize got = in.gcount();
    if (got > kMaxFileBytes) {
        why = path + " is too large for a profile";
        return false;
    }
    text.resize(size_t(got));
    if (!parseProfileText(text, out, why)) {
        why = path + ": " + why;
        return false;
    }
    return true;
}

std::string profileText(const ProfileEntry& p)
{
    std::ostringstream s;
    // Uses the classic locale so numbers are written the way the parser reads them.
    s.imbue(std::locale::classic());
    s << "name = " << p.name << "\n";
    if (p.audioOnly) {
        s << "audio_only = 1\n";
    } else {
        s << "width = " << p.width << "\nheight = " << p.height << "\n";
        char rate[32];
        double fps = p.frameRateDen ? double(p.frameRateNum) / p.frameRateDen : 0.0;
        auto [end, ec] = std::to_chars(rate, rate + sizeof rate, fps, std::chars_format::fixed, 3);
        // If to_chars fails, the rate is written as an empty string.
        std::string r(rate, ec == std::errc() ? end : rate);
        // Trims trailing zeros and the point only when a point is present, so 29.970 becomes 29.97
        // and 25.000 becomes 25.
        while (r.find('.') != std::string::npos && (r.back() == '0' || r.back() == '.'))
            r.pop_back();
        s << "frame_rate = " << r << "\n";
        s << "video_bit_rate = " << p.videoBitRate << "\n";
    }
    s << "audio_bit_rate = " << p.audioBitRate << "\n";
    s << "audio_sample_rate = " << p.sampleRate << "\n";
    s << "audio_channels = " << p.channels << "\n";
    return s.str();
}
