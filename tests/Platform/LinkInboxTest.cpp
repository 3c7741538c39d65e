/*
 * Exercises the inbox by which a later start of the app hands its link to the one already running,
 * over a local socket found by identifier. The fixture gives each test a fresh runtime folder
 * through the environment, which decides where the socket path lies, and restores the variables
 * afterwards. Forwarding blocks, so sends that need an answer run on a second thread while the
 * test thread turns the event loop for the listening inbox.
 */
#include "Platform/LinkInbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace tandrel;

namespace {

// The sender blocks, so it runs on a thread of its own while the test's event loop serves the inbox.
bool forwardWhileServing(const QString& identifier, const QUrl& url)
{
    // The lambda holds references to the arguments; that is sound because this function does not
    // return before get() has seen the thread finish.
    auto sent = std::async(std::launch::async, [&] { return LinkInbox::forward(identifier, url); });
    QDeadlineTimer guard(30'000);
    while (sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return sent.get();
}

mode_t modeOf(const QString& path)
{
    // lstat does not follow links, so a symbolic link at the path would be judged by itself rather
    // than by its target. The mask drops the file type bits.
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 0777;
}

// Each test has its own runtime folder, or none and a temporary folder of its own.
class LinkInboxTest : public testing::Test {
protected:
    // The old values are copied before the body overwrites the variable; the folder, declared
    // first, already exists by then.
    LinkInboxTest()
        : m_runtime(qgetenv("XDG_RUNTIME_DIR"))
        , m_temporary(qgetenv("TMPDIR"))
    {
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    ~LinkInboxTest() override
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime);
        qputenv("TMPDIR", m_temporary);
    }

    QTemporaryDir runtime;
    const QString identifier = QStringLiteral("app.tandrel.test");

private:
    QByteArray m_runtime;
    QByteArray m_temporary;
};

TEST_F(LinkInboxTest, TheFirstListenerTakesWhatLaterStartsForward)
{
    EXPECT_FALSE(LinkInbox::forward(identifier, QUrl("tandrelhome://hello"))) << "nobody listens yet";
    LinkInbox first(identifier);
    ASSERT_TRUE(first.listen());
    LinkInbox second(identifier);
    EXPECT_FALSE(second.listen());

    std::vector<QUrl> received;
    QObject::connect(&first, &LinkInbox::received, [&received](const QUrl& url) { received.push_back(url); });
    EXPECT_TRUE(forwardWhileServing(identifier, QUrl("tandrelhome://pair#7kq4mz2p")));
    // A start without a link still reaches the listener, as an empty URL.
    EXPECT_TRUE(forwardWhileServing(identifier, QUrl()));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0], QUrl("tandrelhome://pair#7kq4mz2p"));
    EXPECT_TRUE(received[1].isEmpty());

    // Longer than a message may be: not sent.
    EXPECT_FALSE(forwardWhileServing(identifier, QUrl("tandrelhome://show/" + QString(9000, 'a'))));
    // The 19 characters before the 9000 letters make 9019 in all; the refused message must not
    // arrive in part either, so the count stays at two.
    EXPECT_EQ(received.size(), 2);
}

TEST_F(LinkInboxTest, ASocketLeftBehindIsReplaced)
{
    const QByteArray path = QFile::encodeName(LinkInbox::socketPath(identifier));
    // Closing a bound socket leaves its file on disk, which is how a process that died would leave
    // it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Copying one byte less than the zeroed array holds keeps the terminator.
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(path)));

    LinkInbox inbox(identifier);
    EXPECT_TRUE(inbox.listen());
    EXPECT_TRUE(forwardWhileServing(identifier, QUrl("tandrelhome://hello")));
}

TEST_F(LinkInboxTest, WithoutARuntimeFolderOnlyThisUserCanReachIt)
{
    QTemporaryDir temporary;
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", temporary.path().toUtf8());
    const QString folder = temporary.path() + "/tandrel-" + QString::number(::getuid());

    LinkInbox inbox(identifier);
    ASSERT_TRUE(inbox.listen());
    EXPECT_EQ(LinkInbox::socketPath(identifier), folder + "/app.tandrel.test.links");
    EXPECT_EQ(modeOf(folder), 0700u);
    // Only the bits for group and others count here: 0700 and 0600 both pass.
    EXPECT_EQ(modeOf(LinkInbox::socketPath(identifier)) & 077, 0u);

    // A folder others may enter is not used.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    // 0755 leaves 055 for others, so no path is given; the other identifier shows that listening
    // fails even where no inbox exists yet.
    EXPECT_EQ(LinkInbox::socketPath(identifier), QString());
    EXPECT_FALSE(LinkInbox(QStringLiteral("app.tandrel.other")).listen());
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

} // namespace
