#pragma once
// The output format table: the eleven settings tabs and the sixteen format
// buttons, each mapped to its tab, MPEG type entry, output format code and
// file extension.

#include <array>
#include <QString>

namespace fmt {

constexpr int TabCount = 11;
constexpr int ButtonCount = 16;

enum Tab : int {
    TabAvi = 0,
    TabMpeg = 1,
    TabWmv = 2,
    TabMov = 3,
    TabRealMedia = 4,
    TabIpod = 5,
    TabPsp = 6,
    TabFlv = 7,
    TabThreeGp = 8,
    TabSwf = 9,
    TabGif = 10,
};

struct TabInfo
{
    const char* caption;   // as shown on the tab header, spaces included
    const char* frame;     // the frame that holds the tab's controls
    int formatCode;        // -1: the MPEG type list's index decides
    bool codeIsLong;       // the code goes out as a 32-bit value (else 16-bit)
    const char* extension; // with its dot
};

struct ButtonInfo
{
    const char* name;      // object name of the button
    const char* caption;
    int leftTwips;
    int tab;
    int mpegTypeIndex;     // -1: the button leaves the MPEG type list alone
    int formatCode;
    const char* extension;
    const char* profileLabel; // caption for the preset list's label, or nullptr
};

const std::array<TabInfo, TabCount>& tabs();
// In their order on the window, left to right.
const std::array<ButtonInfo, ButtonCount>& buttons();
// The order in which every button's mark is cleared.
const std::array<const char*, ButtonCount>& unmarkOrder();

// Index into buttons() of the button with this object name or caption; -1 when none.
int buttonIndexByName(const QString& name);
int buttonIndexByCaption(const QString& caption);

constexpr int ButtonTopTwips = 80;
constexpr int ButtonWidthTwips = 600;
constexpr int ButtonHeightTwips = 350;
constexpr unsigned MarkColor = 0x0000FF;   // &HBBGGRR red: the chosen button
constexpr unsigned PlainColor = 0x808080;  // every other button

// The MPEG type list, whose index is the output format code on the MPEG tab.
const std::array<const char*, 8>& mpegTypes();

} // namespace fmt
