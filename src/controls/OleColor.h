#pragma once
// Colours as the windows' designs give them: &HBBGGRR values, or system
// colours &H800000nn (nn a system colour index), which follow the palette.

#include <QColor>
#include <QtGlobal>

// Common system colours by their index (the nn of &H800000nn).
namespace SysColor {
constexpr quint32 ButtonFace = 0x8000000F;
constexpr quint32 ButtonShadow = 0x80000010;
constexpr quint32 Highlight = 0x8000000D;
constexpr quint32 ButtonHighlight = 0x80000014; // 3D highlight
constexpr quint32 DarkShadow = 0x80000015;      // 3D dark shadow
constexpr quint32 Light = 0x80000016;           // 3D light
constexpr quint32 WindowText = 0x80000008;
constexpr quint32 Window = 0x80000005;
constexpr quint32 ButtonText = 0x80000012;
}

// True for &H800000nn.
bool isSystemColor(quint32 ole);

// The colour an OLE colour stands for. A system colour takes the current
// application palette's colour of the matching role; an unknown index gives
// black. Values with another high byte use their low 24 bits.
QColor oleColor(quint32 ole);

// An OLE colour translated to &HBBGGRR (system colours resolved).
quint32 translateOleColor(quint32 ole);

// &HBBGGRR of a QColor (alpha dropped).
quint32 toOleColor(const QColor& color);

// &HBBGGRR from red, green, blue bytes.
constexpr quint32 rgbOle(int r, int g, int b)
{
    return quint32(r & 0xFF) | (quint32(g & 0xFF) << 8) | (quint32(b & 0xFF) << 16);
}

// The 0xAARRGGBB pixel value (opaque) of an OLE colour, for QImage writes.
quint32 olePixel(quint32 ole);
