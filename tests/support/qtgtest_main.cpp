// main() for tests that need Qt's event loop: a QApplication, then GoogleTest.
// Every test starts with the windows' shared state as a fresh program has it,
// so no test depends on what an earlier one in the same binary left behind.
#include "shell/AppState.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class FreshAppState : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        StartWord.clear();
        WindowMode = 0;
        DuplicateSeen = false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshAppState);
    return RUN_ALL_TESTS();
}
