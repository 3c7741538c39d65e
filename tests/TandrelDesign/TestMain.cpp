#include <QGuiApplication>

#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

Q_IMPORT_QML_PLUGIN(TandrelDesignPlugin)

// The design's tests need a GUI application for fonts and windows; they draw offscreen, also when
// the build lists the tests outside ctest's environment.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    // A child that re-runs this program for a death test must not share the parent's GUI threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int status = RUN_ALL_TESTS();

    // Qt Quick and fontconfig keep caches until their libraries unload; the leak check runs while
    // they are still reachable, and the process ends without destructors.
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    if (__lsan_do_recoverable_leak_check() != 0)
        std::_Exit(EXIT_FAILURE);
#endif
    std::_Exit(status);
}
