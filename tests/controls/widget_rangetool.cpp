// RangeTool as a widget: stored design, error 380, colours, minimum size,
// dragging a thumb with the mouse, and the painted frame and thumbs.
#include "controls/OleColor.h"
#include "controls/RangePaint.h"
#include "controls/RangeTool.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Moves carry NoButton as the event's own button, and presses and releases carry LeftButton;
// `held` is passed through unchanged.
void mouse(QWidget* w, QEvent::Type type, QPointF p, Qt::MouseButtons held)
{
    QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(RangeTool, PickerDesignAndDefaults)
{
    QWidget host;
    ControlError error;
    // All four stored keys are read back as given, with no error set.
    RangeTool* sld = RangeTool::fromDesign(&host, "sld", {{"LowerValue", 0}, {"UpperValue", 100},
                                                          {"Color", 0x4B84ED}, {"BorderStyle", 2}}, &error);
    ASSERT_NE(sld, nullptr);
    EXPECT_FALSE(error.isSet());
    EXPECT_FLOAT_EQ(sld->LowerValue(), 0);
    EXPECT_FLOAT_EQ(sld->UpperValue(), 100);
    EXPECT_EQ(sld->Color(), 0x4B84EDu);
    EXPECT_EQ(sld->BorderStyle(), 2);
    // Absent keys: BorderStyle 4 and the system highlight colour.
    RangeTool* bare = RangeTool::fromDesign(&host, "bare", {});
    EXPECT_EQ(bare->BorderStyle(), 4);
    EXPECT_EQ(bare->Color(), 0x8000000Du);
    // A control loaded with no keys writes nothing back.
    EXPECT_TRUE(bare->WriteProperties().isEmpty());
    // A new control.
    RangeTool fresh(&host, "fresh");
    // InitProperties gives defaults of its own that differ from those for absent keys: border 2,
    // colour 0xFF and a lower value of 25.
    fresh.InitProperties();
    EXPECT_EQ(fresh.BorderStyle(), 2);
    EXPECT_EQ(fresh.Color(), 0xFFu);
    EXPECT_FLOAT_EQ(fresh.LowerValue(), 25);
}

TEST(RangeTool, InvalidBorderStyleIsError380)
{
    QWidget host;
    RangeTool r(&host, "sld");
    // The setter returns false for 5 and -1 and keeps the last valid value. The error names the
    // control as its source.
    ASSERT_TRUE(r.setBorderStyle(3));
    ControlError error;
    EXPECT_FALSE(r.setBorderStyle(5, &error));
    EXPECT_EQ(error.number, 380);
    EXPECT_EQ(error.description, "Invalid property value");
    EXPECT_EQ(error.source, "sld");
    EXPECT_EQ(r.BorderStyle(), 3);
    EXPECT_FALSE(r.setBorderStyle(-1));

    ControlError readError;
    // An invalid stored border style makes fromDesign return nullptr rather than a control.
    EXPECT_EQ(RangeTool::fromDesign(&host, "bad", {{"BorderStyle", 9}}, &readError), nullptr);
    EXPECT_EQ(readError.number, 380);
}

TEST(RangeTool, ColourWhileDisabledAndResolutionAndMinimumSize)
{
    QWidget host;
    RangeTool r(&host, "sld");
    r.setColor(0x00FF00);
    // While disabled, Color() reads grey, but the set colour comes back when the control is
    // enabled again.
    r.setEnabled(false);
    EXPECT_EQ(r.Color(), 0x808080u);
    r.setEnabled(true);
    EXPECT_EQ(r.Color(), 0x00FF00u);

    r.resize(215, 60);
    // At width 215 the resolution is 0.5 per pixel, and setResolution(7) does not move it. With
    // UnitsOnly it becomes 1.
    EXPECT_FLOAT_EQ(r.Resolution(), 0.5f);
    r.setResolution(7);
    EXPECT_FLOAT_EQ(r.Resolution(), 0.5f);
    r.setUnitsOnly(true);
    EXPECT_FLOAT_EQ(r.Resolution(), 1);

    // 40 by 40 is the minimum; smaller sizes are raised to it.
    r.resize(30, 30);
    EXPECT_EQ(r.size(), QSize(40, 40));
}

TEST(RangeTool, DraggingTheLowerThumbRaisesScrollThenChange)
{
    QWidget host;
    RangeTool* r = RangeTool::fromDesign(&host, "sld", {{"LowerValue", 0}, {"UpperValue", 100}, {"BorderStyle", 2}});
    r->resize(215, 60);
    host.show();
    QStringList log;
    QObject::connect(r, &RangeTool::Scroll, [&](float l, float u) { log << QString("Scroll %1 %2").arg(l).arg(u); });
    QObject::connect(r, &RangeTool::Change, [&](float l, float u) { log << QString("Change %1 %2").arg(l).arg(u); });
    QWidget* thumb = r->picLower();
    EXPECT_EQ(thumb->pos(), QPoint(0, 45));
    // Dragging 40 px right (7 → 47) moves the thumb to x=40. At 0.5 per pixel that gives a lower
    // value of 20. Scroll fires during the drag and Change on release.
    mouse(thumb, QEvent::MouseButtonPress, {7, 7}, Qt::LeftButton);
    mouse(thumb, QEvent::MouseMove, {47, 7}, Qt::LeftButton);
    EXPECT_EQ(thumb->pos(), QPoint(40, 45));
    mouse(thumb, QEvent::MouseButtonRelease, {7, 7}, Qt::NoButton);
    EXPECT_EQ(log, QStringList({"Scroll 20 100", "Change 20 100"}));
    EXPECT_EQ(r->shpFill(), QRect(47, 19, 160, 22));
}

TEST(RangeTool, FrameAndThumbPixels)
{
    // A sunken frame: outer ring shadow at top-left, highlight at bottom-right.
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::black);
    RangePaint::DrawEdge(img, 2, 2, 18, 18, RangePaint::EdgeSunken);
    EXPECT_EQ(img.pixelColor(5, 2), oleColor(0x80000010));
    EXPECT_EQ(img.pixelColor(5, 17), oleColor(0x80000014));
    EXPECT_EQ(img.pixelColor(5, 3), oleColor(0x80000015));
    EXPECT_EQ(img.pixelColor(5, 10), QColor(Qt::black));
    // Edge flags 0 leave the image unchanged.
    QImage none = img;
    RangePaint::DrawEdge(none, 2, 2, 18, 18, 0);
    EXPECT_EQ(none, img);

    QImage thumb(15, 15, QImage::Format_RGB32);
    RangePaint::paintThumb(thumb, false, RangePaint::Normal, 0xFFFFFF);
    EXPECT_EQ(thumb.pixelColor(0, 14), oleColor(0x80000015));   // dark shadow bottom line
    EXPECT_EQ(thumb.pixelColor(7, 7), oleColor(0x8000000F));    // face inside the triangle
    EXPECT_EQ(thumb.pixelColor(0, 0), QColor(Qt::white));       // back colour outside it
    // With the second argument true, the top line takes the highlight colour.
    RangePaint::paintThumb(thumb, true, RangePaint::Normal, 0xFFFFFF);
    EXPECT_EQ(thumb.pixelColor(5, 0), oleColor(0x80000014));    // highlight top line
}
