// The range slider's value model: clamping, events, rounding, layout, dragging.
#include "controls/RangeModel.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Logs every callback as text in call order, so tests can compare exact event sequences; count()
// counts entries by prefix.
struct Recorder
{
    QStringList log;
    void attach(RangeModel& m)
    {
        m.onChange = [this](float l, float u) { log << QString("Change %1 %2").arg(l).arg(u); };
        m.onScroll = [this](float l, float u) { log << QString("Scroll %1 %2").arg(l).arg(u); };
        m.onPropertyChanged = [this](const QString& n) { log << n; };
    }
    int count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& s : log)
            n += s.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

// On the 0..100 default range, a width of 215 leaves a 200-pixel track, so 15 pixels are not
// track.
RangeModel model(int width = 215, int height = 60)
{
    RangeModel m;
    m.setInnerSize(width, height);
    return m;
}

} // namespace

// The defaults are lower 25 and upper 75, which is why "same values" raises nothing. Lower 90
// clamps down to 75 and upper 10 clamps up to 25, each raising exactly one Change.
TEST(RangeModel, ValueWritesClampAndRaiseChangeOnce)
{
    struct Case
    {
        const char* what;
        float lower, upper;       // write lower then upper (NaN = skip)
        float wantLower, wantUpper;
        int changes;
    } cases[] = {
        {"lower above upper", 90, NAN, 75, 75, 1},
        {"upper far above max", NAN, 500, 25, 100, 1},
        {"lower below min", -5, NAN, 0, 75, 1},
        {"same values", 25, 75, 25, 75, 0},
        {"upper below lower", NAN, 10, 25, 25, 1},
    };
    for (const Case& c : cases) {
        RangeModel m = model();
        Recorder r;
        r.attach(m);
        if (!std::isnan(c.lower))
            m.setLowerValue(c.lower);
        if (!std::isnan(c.upper))
            m.setUpperValue(c.upper);
        EXPECT_FLOAT_EQ(m.LowerValue(), c.wantLower) << c.what;
        EXPECT_FLOAT_EQ(m.UpperValue(), c.wantUpper) << c.what;
        EXPECT_EQ(r.count("Change"), c.changes) << c.what;
    }
    // Change comes before the notification, even when clamping kept the value.
    RangeModel m = model();
    m.setLowerValue(75);
    Recorder r;
    r.attach(m);
    m.setLowerValue(80);
    EXPECT_EQ(r.log, QStringList({"Change 75 75", "LowerValue"}));
}

// Lowering max to 50 pulls upper from 75 to 50; here the MaxValue notice comes before Change, the
// reverse of value writes. Max 200 moves nothing, so only the notice appears.
TEST(RangeModel, BoundWritesChangeOnlyWhenAValueMoved)
{
    RangeModel m = model();
    Recorder r;
    r.attach(m);
    m.setMaxValue(50);
    EXPECT_FLOAT_EQ(m.UpperValue(), 50);
    EXPECT_EQ(r.log, QStringList({"MaxValue", "Change 25 50"}));
    r.log.clear();
    m.setMaxValue(200);
    EXPECT_EQ(r.log, QStringList({"MaxValue"}));

    // Max below min collapses onto min: upper thumb at the right end, lower at the left.
    RangeModel c = model();
    c.setMinValue(10);
    Recorder rc;
    rc.attach(c);
    c.setMaxValue(5);
    EXPECT_FLOAT_EQ(c.MaxValue(), 10);
    EXPECT_FLOAT_EQ(c.LowerValue(), 10);
    EXPECT_FLOAT_EQ(c.UpperValue(), 10);
    EXPECT_FLOAT_EQ(c.upperLeft(), c.TrackWidth());
    EXPECT_FLOAT_EQ(c.lowerLeft(), 0);
    EXPECT_EQ(rc.count("Change"), 1);
}

// UnitsOnly rounds halves away from zero (-2.5 to -3), unlike roundEven. Min -100 keeps the
// negative cases from being clamped, and three layouts show the rounding stays stable.
TEST(RangeModel, UnitsOnlyRoundsHalvesAwayFromZero)
{
    struct Case
    {
        float in, out;
    } cases[] = {{2.5f, 3}, {2.4f, 2}, {-2.4f, -2}, {-2.5f, -3}, {-7, -7}};
    for (const Case& c : cases) {
        RangeModel m = model();
        m.setMinValue(-100);
        m.setLowerValue(c.in);
        m.setUnitsOnly(true);
        for (int i = 0; i < 3; ++i)
            m.LayoutThumbs();
        EXPECT_FLOAT_EQ(m.LowerValue(), c.out) << c.in;
    }
    RangeModel m = model();
    Recorder r;
    r.attach(m);
    // Switching UnitsOnly on raises a Change even though 25 and 75 are already whole.
    m.setUnitsOnly(true);
    EXPECT_EQ(r.log, QStringList({"UnitsOnly", "Change 25 75"}));
    EXPECT_FLOAT_EQ(m.Resolution(215), 1);
}

// With ByUserOnly set, code writes raise no Change, but a drag still raises one Scroll per move,
// even a zero-pixel move, and one Change on release.
TEST(RangeModel, ByUserOnlySilencesWritesButNotDragging)
{
    RangeModel m = model();
    m.setByUserOnly(true);
    Recorder r;
    r.attach(m);
    m.setLowerValue(10);
    m.setUnitsOnly(false);
    m.setMaxValue(60);
    EXPECT_EQ(r.count("Change"), 0);
    m.press(RangeModel::Lower, 7);
    m.move(RangeModel::Lower, 7);
    m.move(RangeModel::Lower, 9);
    m.release(RangeModel::Lower);
    EXPECT_EQ(r.count("Scroll"), 2);
    EXPECT_EQ(r.count("Change"), 1);
}

// 100 units over 200 px is 0.5 units per pixel; a 1000 px drag pushes lower to 100, and upper is
// carried along with it.
TEST(RangeModel, DraggingPushesOrStopsAtTheOtherThumb)
{
    // Track 200 px for 0..100: half a unit per pixel.
    RangeModel m = model(215);
    ASSERT_FLOAT_EQ(m.TrackWidth(), 200);
    ASSERT_FLOAT_EQ(m.UnitsPerPixel(), 0.5f);
    Recorder r;
    r.attach(m);
    m.press(RangeModel::Lower, 7);
    m.move(RangeModel::Lower, 7 + 1000);
    EXPECT_FLOAT_EQ(m.LowerValue(), 100);
    EXPECT_FLOAT_EQ(m.UpperValue(), 100);
    m.release(RangeModel::Lower);
    EXPECT_EQ(r.log.last(), "LowerValue");
    EXPECT_EQ(r.log[r.log.size() - 2], "Change 100 100");

    // With upper locked, the lower thumb stops at 75 and the two thumbs overlap.
    RangeModel locked = model(215);
    locked.setUpperLocked(true);
    locked.press(RangeModel::Lower, 7);
    locked.move(RangeModel::Lower, 7 + 1000);
    EXPECT_FLOAT_EQ(locked.LowerValue(), 75);
    EXPECT_FLOAT_EQ(locked.UpperValue(), 75);
    EXPECT_FLOAT_EQ(locked.lowerLeft(), locked.upperLeft());

    // The upper thumb pushes the lower one down to the left end.
    RangeModel up = model(215);
    up.press(RangeModel::Upper, 7);
    up.move(RangeModel::Upper, -1000);
    EXPECT_FLOAT_EQ(up.UpperValue(), 0);
    EXPECT_FLOAT_EQ(up.LowerValue(), 0);
}

// A locked lower thumb does not start dragging on press, yet its release still logs Change and
// then LowerValue.
TEST(RangeModel, PressAndReleaseWithoutMovingStillRaisesChange)
{
    for (bool lock : {false, true}) {
        RangeModel m = model();
        m.setLowerLocked(lock);
        Recorder r;
        r.attach(m);
        m.press(RangeModel::Lower, 3);
        EXPECT_EQ(m.Dragging(), !lock);
        m.move(RangeModel::Lower, 50); // a locked thumb does not drag
        m.release(RangeModel::Lower);
        EXPECT_FALSE(m.Dragging());
        if (lock) {
            EXPECT_EQ(r.log, QStringList({"Change 25 75", "LowerValue"}));
        } else {
            EXPECT_EQ(r.count("Scroll"), 1);
            EXPECT_EQ(r.count("Change"), 1);
        }
    }
}

// The handler re-enters setLowerValue; writing 50 raises a second Change, and since 50 is not
// above 50 the recursion ends at depth 2.
TEST(RangeModel, ReentrantChangeHandlerWritesTheModel)
{
    RangeModel m = model();
    int depth = 0;
    m.onChange = [&](float lower, float) {
        ++depth;
        if (lower > 50)
            m.setLowerValue(50);
    };
    m.setLowerValue(70);
    EXPECT_FLOAT_EQ(m.LowerValue(), 50);
    EXPECT_EQ(depth, 2);
}

// At 0.5 units per pixel, lower 25 sits at 50 px and upper 75 at 150 px. The bar starts at 57 (50
// + 7), is 100 wide, and its top is (60 - 22) / 2 = 19. Width 15 leaves a zero-pixel track.
TEST(RangeModel, LayoutAndResolution)
{
    RangeModel m = model(215, 60);
    EXPECT_FLOAT_EQ(m.Resolution(215), 0.5f); // 3225 twips wide, 0..100
    EXPECT_FLOAT_EQ(m.lowerLeft(), 50);
    EXPECT_FLOAT_EQ(m.upperLeft(), 150);
    EXPECT_FLOAT_EQ(m.barLeft(), 57);
    EXPECT_FLOAT_EQ(m.barTop(), 19);
    EXPECT_FLOAT_EQ(m.barWidth(), 100);
    EXPECT_FLOAT_EQ(m.barHeight(), 22);
    EXPECT_FLOAT_EQ(m.Resolution(15), 0); // no track: no division by zero
    // Stored values are taken as they are, in any order.
    m.loadStored(0, 100, 80, 20, false, false, false, false);
    EXPECT_FLOAT_EQ(m.LowerValue(), 80);
    m.LayoutThumbs();
    EXPECT_LT(m.barWidth(), 0);
}
