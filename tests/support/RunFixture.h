#pragma once
// A run test's fixture: the recording engine, rows held in memory and the
// test's host writing into a fresh output folder.
#include "FakeVideoEdit.h"
#include "RecordingQueue.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

template <class Host>
class RunFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(out.isValid());
        host.folder = out.path();
    }

    // A row for /media/in/<name> of the given length.
    void addRow(const QString& name, double length, const QString& tag = QString())
    {
        rows.addMedia(engine.durations, name, length, tag);
    }
    QString outPath(const QString& file) const { return host.folder + "/" + file; }

    QTemporaryDir out;
    FakeVideoEdit engine;
    RecordingRows rows;
    Host host;
};
