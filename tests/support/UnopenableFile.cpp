/*
 * Clears a file's mode and, if the thread holds them, the capabilities that would override it,
 * then probes that opening fails. The destructor must run on the same thread, as capabilities
 * belong to a thread.
 */
#include "UnopenableFile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

namespace tandrel::test {

namespace {

// Both bits lie below 32, so only the first element of each pair matters.
constexpr unsigned modeOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool capabilities(__user_cap_data_struct (&data)[2], bool set)
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

} // namespace

UnopenableFile::UnopenableFile(QString path)
    : m_path(std::move(path))
{
    EXPECT_TRUE(QFile::exists(m_path)) << m_path.toStdString();
    EXPECT_TRUE(QFile::setPermissions(m_path, {}));
    if (capabilities(m_saved, false) && (m_saved[0].effective & modeOverrides) != 0) {
        // Only the effective set shrinks; the permitted set keeps the bits, which lets the
        // destructor raise them again.
        __user_cap_data_struct reduced[2] { m_saved[0], m_saved[1] };
        reduced[0].effective &= ~modeOverrides;
        m_dropped = capabilities(reduced, true);
        EXPECT_TRUE(m_dropped) << "could not give up the override of file modes";
    }
    QFile probe(m_path);
    EXPECT_FALSE(probe.open(QIODevice::ReadOnly)) << "the file still opens";
}

UnopenableFile::~UnopenableFile()
{
    if (m_dropped)
        capabilities(m_saved, true);
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace tandrel::test
