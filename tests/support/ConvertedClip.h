#pragma once
// A converter run's output checked with the real engine's reader: the file
// opens with pictures and sound and lasts about `seconds`. The facts come
// back for the test's own further checks.
#include "testkit/MediaFixtures.h"

#include <QString>
#include <gtest/gtest.h>

inline testkit::MediaFacts expectConvertedClip(const QString& path, double seconds)
{
    SCOPED_TRACE(path.toStdString());
    const testkit::MediaFacts facts = testkit::inspectMedia(path.toStdString());
    EXPECT_TRUE(facts.opened);
    EXPECT_TRUE(facts.hasVideo);
    EXPECT_TRUE(facts.hasAudio);
    EXPECT_NEAR(facts.duration, seconds, 0.3);
    return facts;
}
