// The window frame's design helpers: places from twips and label colours
// from design colour values, through the controls' one converter of each.
#include "controls/OleColor.h"
#include "controls/Twips.h"
#include "shell/WindowFrame.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

TEST(WindowFrame, DesignPlacesFollowTheTwipsConverter)
{
    const Design::TwipsBox boxes[] = {{0, 0, 15, 15}, {22, 7, 23, 8}, {120, 480, 4335, 1740},
                                      {-30, -8, 1, 0}};
    for (const Design::TwipsBox& b : boxes) {
        EXPECT_EQ(designRect(b), twipsRect(b.left, b.top, b.width, b.height));
        EXPECT_EQ(designSize(b.width, b.height), QSize(twipsToPixels(b.width), twipsToPixels(b.height)));
    }
    EXPECT_EQ(designRect({22, 7, 23, 8}), QRect(1, 0, 2, 1));
}

TEST(WindowFrame, LabelColoursAreDesignColourValues)
{
    QWidget parent;
    struct Case { quint32 value; QColor expected; };
    const Case cases[] = {
        {0x0000FF, QColor(255, 0, 0)},          // &HBBGGRR: red in the low byte
        {0xED844B, QColor(0x4B, 0x84, 0xED)},
        {0x80000012, QApplication::palette().color(QPalette::ButtonText)},   // a system colour
        {0x80000005, QApplication::palette().color(QPalette::Base)},
    };
    for (const Case& c : cases) {
        QLabel* label = makeLabel(&parent, QStringLiteral("Label1"), QStringLiteral("x"),
                                  {0, 0, 600, 240}, c.value, QStringLiteral("Verdana"), 8.25, false);
        EXPECT_EQ(label->palette().color(QPalette::WindowText).rgb(), c.expected.rgb())
            << std::hex << c.value;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), oleColor(c.value));
    }
}
