#include "Tandrel/Headless/HeadlessOptions.h"

#include <QCoreApplication>

#include <cstdio>

using namespace tandrel;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tandrel"));
    try {
        const HeadlessOptions options = HeadlessOptions::parse(app.arguments());
        if (options.help) {
            std::fputs(qPrintable(HeadlessOptions::usage()), stdout);
            return 0;
        }
    } catch (const UsageError& error) {
        std::fprintf(stderr, "%s\n%s", qPrintable(error.message()), qPrintable(HeadlessOptions::usage()));
        return 64;
    }
    return 0;
}
