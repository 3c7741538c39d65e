#include "Platform/OpenSSLCleanup.h"
#include "Tandrel/Headless/HeadlessDevice.h"
#include "Tandrel/Headless/HeadlessOptions.h"
#include "Tandrel/Headless/StopSignals.h"

#include <QCoreApplication>

#include <cstdio>

using namespace tandrel;

int main(int argc, char** argv)
{
    skipOpenSSLCleanupAtExit();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tandrel"));
    HeadlessOptions options;
    try {
        options = HeadlessOptions::parse(app.arguments());
    } catch (const UsageError& error) {
        std::fprintf(stderr, "%s\n%s", qPrintable(error.message()), qPrintable(HeadlessOptions::usage()));
        return HeadlessDevice::badCommandLine;
    }
    if (options.help) {
        std::fputs(qPrintable(HeadlessOptions::usage()), stdout);
        return 0;
    }

    StopSignals stopSignals;
    HeadlessDevice device(std::move(options));
    QObject::connect(&stopSignals, &StopSignals::received, &device, &HeadlessDevice::stop);
    QObject::connect(&device, &HeadlessDevice::finished, &app, [](int status) { QCoreApplication::exit(status); },
        Qt::QueuedConnection);
    device.start();
    return app.exec();
}
