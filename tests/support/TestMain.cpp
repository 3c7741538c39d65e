#include "Platform/OpenSSLCleanup.h"
#include "TestCertificates.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Every test program runs with a Qt application so coroutines, sockets and timers have an event loop.
int main(int argc, char** argv)
{
    tandrel::skipOpenSSLCleanupAtExit();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tandrel"));
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();

    // A test may end while a request it started is still in Qt's network thread; tearing Qt and
    // OpenSSL down under that thread crashes after every test has passed. So the leak check runs
    // now and the process ends without destructors.
    tandrel::test::TestCertificates::removeFiles();
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    if (__lsan_do_recoverable_leak_check() != 0)
        std::_Exit(EXIT_FAILURE);
#endif
    std::_Exit(status);
}
