/*
 * Lists the connector guides and narrows them to those worth showing. The help address comes from
 * the app's information list and is checked before a guide may carry it.
 */
#include "DeviceBridge/Wording/ConnectorGuide.h"

namespace tandrel {

QList<ConnectorGuide::App> ConnectorGuide::shown(const AppInfo& info)
{
    return withSteps(guides(info));
}

QList<ConnectorGuide::App> ConnectorGuide::guides(const AppInfo& info)
{
    std::optional<QUrl> help;
    const auto found = info.members().find(helpKey);
    if (found != info.members().end() && found->second.string()) {
        const QUrl url(*found->second.string(), QUrl::StrictMode);
        if (url.isValid() && url.scheme() == u"https" && !url.host().isEmpty())
            help = url;
    }
    // The first guide has no steps, so shown() drops it and returns only the second. Giving it
    // steps is enough to make it appear.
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
