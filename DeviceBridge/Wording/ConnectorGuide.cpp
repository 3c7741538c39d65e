#include "DeviceBridge/Wording/ConnectorGuide.h"

#include "DeviceBridge/Cloud/AppInfo.h"

namespace tandrel {

const QList<ConnectorGuide::App>& ConnectorGuide::all()
{
    static const QList<App> built = guides(AppInfo::current());
    return built;
}

QList<ConnectorGuide::App> ConnectorGuide::shown()
{
    return withSteps(all());
}

QList<ConnectorGuide::App> ConnectorGuide::guides(const JSONObject& info)
{
    std::optional<QUrl> help;
    const auto found = info.find(helpKey);
    if (found != info.end() && found->second.string()) {
        const QUrl url(*found->second.string(), QUrl::StrictMode);
        if (url.isValid() && url.scheme() == u"https" && !url.host().isEmpty())
            help = url;
    }
    return {
        App { QStringLiteral("Claude"), {}, std::nullopt },
        App { QStringLiteral("ChatGPT"),
            {
                QStringLiteral("In ChatGPT's settings, open Tandrel's details page."),
                QStringLiteral("Switch each Tandrel tool on or off there."),
                QStringLiteral("Actions that change something ask you first by default. When ChatGPT asks, you can "
                               "have it remember your answer for the rest of that conversation."),
            },
            help },
    };
}

QList<ConnectorGuide::App> ConnectorGuide::withSteps(const QList<App>& guides)
{
    QList<App> kept;
    for (const auto& guide : guides) {
        if (!guide.steps.isEmpty())
            kept.append(guide);
    }
    return kept;
}

} // namespace tandrel
