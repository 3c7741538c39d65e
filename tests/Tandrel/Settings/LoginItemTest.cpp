#include "Tandrel/Settings/LoginItem.h"

#include "Platform/AutostartEntry.h"
#include "Platform/MemoryDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

class LoginItemTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The entry goes where this process's XDG_CONFIG_HOME says, as the program's does.
        m_previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config().toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_previous); }

    QString config() const { return folder.filePath("config"); }
    QString entryPath() const { return config() + "/autostart/app.tandrel.mac.desktop"; }

    std::unique_ptr<LoginItem> item(const QString& program = "/opt/tandrel/bin/tandrel")
    {
        auto entry = std::make_shared<AutostartEntry>(AutostartEntry::folderOfThisProcess(),
            AutostartEntry::Entry { "app.tandrel.mac.desktop", "Tandrel", program, { "--login-item" } });
        return std::make_unique<LoginItem>(entry, defaults, "Tandrel");
    }

    QByteArray entryText() const
    {
        QFile file(entryPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();

private:
    QByteArray m_previous;
};

} // namespace

TEST_F(LoginItemTest, OnWritesTheAutostartEntryAndOffRemovesIt)
{
    const struct {
        const char* name;
        QString program;
        QByteArray exec;
    } cases[] = {
        { "plain path", "/opt/tandrel/bin/tandrel", "Exec=/opt/tandrel/bin/tandrel --login-item\n" },
        { "path with a blank", "/opt/my apps/tandrel", "Exec=\"/opt/my apps/tandrel\" --login-item\n" },
        { "path with a quote and a percent", "/opt/a\"b%/tandrel", "Exec=\"/opt/a\\\\\"b%%/tandrel\" --login-item\n" },
    };
    for (const auto& row : cases) {
        auto login = item(row.program);
        EXPECT_FALSE(login->isOn()) << row.name;
        int changed = 0;
        QObject::connect(login.get(), &LoginItem::changed, [&] { ++changed; });
        login->set(true);
        EXPECT_TRUE(login->isOn()) << row.name;
        EXPECT_EQ(changed, 1) << row.name;
        EXPECT_TRUE(login->lastError().isEmpty()) << row.name;
        EXPECT_EQ(entryText(), "[Desktop Entry]\nType=Application\nName=Tandrel\n" + row.exec) << row.name;

        login->set(false);
        EXPECT_FALSE(login->isOn()) << row.name;
        EXPECT_FALSE(QFile::exists(entryPath())) << row.name;
        EXPECT_FALSE(login->needsApproval());
    }
}

TEST_F(LoginItemTest, AHiddenEntryCountsAsOffAndTheFolderIsTheManagementPage)
{
    QDir().mkpath(config() + "/autostart");
    QFile file(entryPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Tandrel\nExec=tandrel\nHidden=true\n");
    file.close();
    EXPECT_FALSE(item()->isOn());
    EXPECT_EQ(item()->managementPage(), QUrl::fromLocalFile(config() + "/autostart"));
}

TEST_F(LoginItemTest, AChangeTheSystemRefusesLeavesTheStateAndSaysSo)
{
    // A plain file where the folder belongs: root, as CI runs, ignores a read-only folder.
    QDir().mkpath(config());
    QFile blocker(config() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto login = item();
    login->set(true);
    EXPECT_FALSE(login->isOn());
    EXPECT_EQ(login->lastError(), "macOS didn't turn this on. Allow Tandrel in Login Items, then try again.");
    // Removing what is not there succeeds and clears the error.
    login->set(false);
    EXPECT_TRUE(login->lastError().isEmpty());
}

TEST_F(LoginItemTest, ARemovalTheSystemRefusesSaysSo)
{
    auto login = item();
    login->set(true);
    ASSERT_TRUE(login->isOn());
    // A non-empty folder in the entry's place cannot be removed as a file.
    QFile::remove(entryPath());
    QDir().mkpath(entryPath() + "/inside");
    login->set(false);
    EXPECT_EQ(login->lastError(), "macOS didn't turn this off. Turn it off in Login Items.");
}

TEST_F(LoginItemTest, TheOfferComesOnceAndLeavesAChoiceMadeSinceAlone)
{
    auto login = item();
    login->offerOnce();
    EXPECT_TRUE(login->isOn());
    EXPECT_EQ(defaults->boolValue(LoginItem::offeredKey), true);

    login->set(false);
    login->offerOnce();
    EXPECT_FALSE(login->isOn());
    EXPECT_FALSE(QFile::exists(entryPath()));
}
