// The windows' shared state starts fresh in every test of a binary: a test
// that leaves a window mode behind does not steer the next one.
#include "shell/AppState.h"

#include <gtest/gtest.h>

TEST(AppStatePerTest, AnEarlierTestLeavesItsStateBehind)
{
    StartWord = QStringLiteral("MRG");
    WindowMode = 2;
    DuplicateSeen = true;
}

TEST(AppStatePerTest, TheNextTestStartsFresh)
{
    EXPECT_TRUE(StartWord.isEmpty());
    EXPECT_EQ(WindowMode, 0);
    EXPECT_FALSE(DuplicateSeen);
}
