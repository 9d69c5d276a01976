// The windows' shared state starts fresh in every test of a binary: a test
// that leaves a window mode behind does not steer the next one. Both tests
// check the fresh state and then leave theirs behind, so whichever runs
// second, in any order, sees what the first left.
#include "shell/AppState.h"

#include <gtest/gtest.h>

namespace {

void expectFresh()
{
    EXPECT_TRUE(StartWord.isEmpty());
    EXPECT_EQ(WindowMode, 0);
    EXPECT_FALSE(DuplicateSeen);
}

} // namespace

TEST(AppStatePerTest, ConverterStateIsGoneByTheNextTest)
{
    expectFresh();
    StartWord = QStringLiteral("Conv");
    WindowMode = 1;
    DuplicateSeen = true;
}

TEST(AppStatePerTest, MergeStateIsGoneByTheNextTest)
{
    expectFresh();
    StartWord = QStringLiteral("MRG");
    WindowMode = 2;
    DuplicateSeen = true;
}
