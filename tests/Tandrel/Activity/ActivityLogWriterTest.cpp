#include "Tandrel/Activity/ActivityLogWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tandrel;

TEST(ActivityLogWriter, ARemoveWinsOverEveryWriteHandedOverBeforeIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("activity.json");
    ActivityLogWriter writer(path, {});
    // A full log's worth, so that a write is long enough for the remove to meet it under way.
    const std::vector<QByteArray> entries(1000, QByteArray(200, 'x'));
    for (int round = 0; round < 40; ++round) {
        writer.save(entries);
        // Meets the write before it starts, while it runs, and after it landed.
        std::this_thread::sleep_for(std::chrono::microseconds((round % 8) * 250));
        writer.remove();
        EXPECT_FALSE(QFile::exists(path)) << round;
        EXPECT_TRUE(writer.wait());
        EXPECT_FALSE(QFile::exists(path)) << "a write landed after the remove, round " << round;
    }
    writer.save({ "{}" });
    EXPECT_TRUE(writer.wait());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "[{}]");
}
