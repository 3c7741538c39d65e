#include "Tandrel/Headless/HeadlessDevice.h"

#include "DeviceBridge/Cloud/AppInfo.h"
#include "DeviceBridge/Cloud/BrandConfig.h"

#include <cstdio>

namespace tandrel {

namespace {

void say(const QString& line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

} // namespace

HeadlessDevice::HeadlessDevice(HeadlessOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

HeadlessDevice::~HeadlessDevice() = default;

void HeadlessDevice::start()
{
    run();
}

void HeadlessDevice::stop()
{
    finish(stopped);
}

void HeadlessDevice::finish(int status)
{
    if (m_finished)
        return;
    m_finished = true;
    emit finished(status);
}

QCoro::Task<void> HeadlessDevice::run()
{
    const JSONObject info = AppInfo::current();
    const std::optional<BrandConfig> config = BrandConfig::fromInfo(info);
    if (!config) {
        say(QStringLiteral("No connector address is configured: the information list %1 names no https "
                           "\"BridgeConnectorURL\", so there is no service to connect to. Set TANDREL_INFO to "
                           "an information file that names one.")
                .arg(AppInfo::path()));
        finish(notConfigured);
        co_return;
    }
    say(QStringLiteral("This build can't run the device yet."));
    finish(failed);
}

} // namespace tandrel
