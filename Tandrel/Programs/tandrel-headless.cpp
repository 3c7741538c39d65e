#include "DeviceBridge/Async/Worker.h"
#include "Platform/OpenSSLCleanup.h"
#include "Platform/StopSignals.h"
#include "Tandrel/Headless/HeadlessDevice.h"
#include "Tandrel/Headless/HeadlessOptions.h"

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
    const int status = app.exec();
    // A write still on its way gets a moment to finish; a call stuck on a stalled mount doesn't
    // hold the exit beyond that.
    Async::workers().waitForDone(2000);
    return status;
}
