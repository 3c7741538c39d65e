#include <QCoreApplication>

#include <gtest/gtest.h>

// Every test program runs with a Qt application so coroutines, sockets and timers have an event loop.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tandrel"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
