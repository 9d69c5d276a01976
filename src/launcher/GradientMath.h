#pragma once
// Colour arithmetic of the button gradients: channels of an &HBBGGRR value,
// the colour ramps of the four-corner gradient, and the vertex channels of
// the two-colour fill.

#include <QtGlobal>

#include <cmath>
#include <cstdint>
#include <vector>

namespace gradient {

// Blue, green, red: one pixel of a 24-bit bitmap row.
struct ColourTriple
{
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    bool operator==(const ColourTriple&) const = default;
};

inline qint32 RedOf(qint64 colour) { return qint32(colour & 0xFF); }
inline qint32 GreenOf(qint64 colour) { return qint32((colour & 0xFF00) / 256); }
inline qint32 BlueOf(qint64 colour) { return qint32((colour & 0xFF0000) / 65536); }

inline ColourTriple tripleOf(quint32 colour)
{
    return {std::uint8_t(BlueOf(colour)), std::uint8_t(GreenOf(colour)), std::uint8_t(RedOf(colour))};
}

// 0 when either side is 0, otherwise N / D in single precision.
inline float SafeDivide(double numerator, double denominator)
{
    if (denominator == 0 || numerator == 0)
        return 0.0f;
    return float(numerator / denominator);
}

// The signed 16-bit value with the same low 16 bits.
inline qint16 ToVertexChannel(qint32 value)
{
    return qint16(value > 32767 ? value - 65536 : value);
}

// A channel rounded to a byte (halves to even); the interpolations here never
// leave 0..255, the clamp only guards odd inputs.
inline std::uint8_t toByte(double v)
{
    if (!(v > -0.5))
        return 0;
    if (v >= 255.5)
        return 255;
    // Adding and taking away 1.5 * 2^52 rounds in the default mode (halves
    // to even) without a library call.
    constexpr double magic = 6755399441055744.0;
    const double t = v + magic;
    return std::uint8_t(int(t - magic));
}

// Count + 1 colours from `from` to `to`: entry i = rounded(step * i + from),
// step = SafeDivide(to - from, Count) per channel. Count below 0 gives an
// empty ramp.
inline void BuildColourRamp(std::vector<ColourTriple>& ramp, int count, ColourTriple from,
                            ColourTriple to)
{
    if (count < 0) {
        ramp.clear();
        return;
    }
    ramp.resize(size_t(count) + 1);
    const double sr = SafeDivide(double(to.red) - from.red, count);
    const double sg = SafeDivide(double(to.green) - from.green, count);
    const double sb = SafeDivide(double(to.blue) - from.blue, count);
    for (int i = 0; i <= count; ++i) {
        ramp[size_t(i)].red = toByte(sr * i + from.red);
        ramp[size_t(i)].green = toByte(sg * i + from.green);
        ramp[size_t(i)].blue = toByte(sb * i + from.blue);
    }
}

} // namespace gradient
