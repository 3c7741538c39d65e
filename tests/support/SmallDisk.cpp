/*
 * Gives a test a disk that is really full. ranInOwnMountNamespace starts the test program again
 * under unshare, for the current test only, and an environment variable tells the inner run from
 * the outer one. Inside, SmallDisk mounts a tmpfs of limited size, fill writes a file until the
 * kernel refuses more, and free deletes that file.
 */
#include "support/SmallDisk.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace tandrel::test {

namespace {

const char* const insideVariable = "TANDREL_OWN_MOUNTS";
const QString fillerName = QStringLiteral(".filler");

} // namespace

bool ranInOwnMountNamespace()
{
    // Without this check the inner run would start another one, and so on without end.
    if (qEnvironmentVariableIsSet(insideVariable))
        return false;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromUtf8(insideVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"), { QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                               QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + name });
    EXPECT_TRUE(child.waitForFinished(120'000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << "the run in a mount namespace of its own failed (unshare --mount needs root)\n" << output.constData();
    // An exit code of 0 also comes from a filter that matched no test or from a skipped test, so
    // the count of passed tests is checked too.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    return true;
}

SmallDisk::SmallDisk(qint64 bytes)
{
    const QByteArray options = "size=" + QByteArray::number(bytes);
    m_mounted = ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", 0, options.constData()) == 0;
    EXPECT_TRUE(m_mounted) << "mounting a tmpfs: " << std::strerror(errno);
}

SmallDisk::~SmallDisk()
{
    // A detached unmount succeeds even while a file on the disk is still open. It comes before
    // m_folder is destroyed, which then removes the plain folder underneath.
    if (m_mounted)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

void SmallDisk::fill(qint64 spare)
{
    const int fd = ::open(QFile::encodeName(filePath(fillerName)).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    static const QByteArray chunk(4096, 'f');
    off_t size = 0;
    for (;;) {
        const ssize_t put = ::write(fd, chunk.constData(), size_t(chunk.size()));
        if (put <= 0)
            break;
        size += put;
    }
    EXPECT_EQ(errno, ENOSPC);
    // Only whole pages come back: with 4096-byte pages, cutting a filler of 1048576 bytes by 10000
    // frees two pages, 8192 bytes.
    if (spare > 0)
        EXPECT_EQ(::ftruncate(fd, std::max<off_t>(0, size - spare)), 0);
    ::close(fd);
}

void SmallDisk::free()
{
    QFile::remove(filePath(fillerName));
}

} // namespace tandrel::test
