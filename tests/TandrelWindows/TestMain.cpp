#include "Platform/OpenSSLCleanup.h"
#include "support/TestCertificates.h"

#include <QApplication>

#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

Q_IMPORT_QML_PLUGIN(TandrelWindowsPlugin)
Q_IMPORT_QML_PLUGIN(TandrelDesignPlugin)

// The windows need a widgets application, as the app has; they draw offscreen unless the run names
// another platform (the second run names xcb under Xvfb).
int main(int argc, char** argv)
{
    tandrel::skipOpenSSLCleanupAtExit();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TandrelWindowsTests"));
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();

    // Qt Quick and fontconfig keep caches until their libraries unload; the leak check runs while
    // they are still reachable, and the process ends without destructors.
    tandrel::test::TestCertificates::removeFiles();
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    if (__lsan_do_recoverable_leak_check() != 0)
        std::_Exit(EXIT_FAILURE);
#endif
    std::_Exit(status);
}
