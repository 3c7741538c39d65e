#pragma once

#include "DeviceBridge/Model/AppInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tandrel {

// What asks first is set in the AI agent's connector settings, not on this device: the texts that say
// so, and per AI agent the steps that lead there.
struct ConnectorGuide {
    struct App {
        QString name;
        QStringList steps;
        std::optional<QUrl> help; // none: no link

        const QString& id() const { return name; }
        bool operator==(const App&) const = default;
    };

    static const QString title;
    static const QString intro;
    static const QString keychainNote;
    // The information-list key of the help page of the guides that have one.
    static const QString helpKey;

    // Every guide, for the app's information list: the help address is kept only when it is an https URL.
    static QList<App> guides(const AppInfo& info);
    // The guides that have at least one step, in the order of guides().
    static QList<App> shown(const AppInfo& info);
    static QList<App> withSteps(const QList<App>& guides);
};

inline const QString ConnectorGuide::title = QStringLiteral("Choose what asks first");
inline const QString ConnectorGuide::intro = QStringLiteral(
    "Tandrel is a connector in your AI agent. Which of its actions run on their own, and which ask you first, "
    "is set in your AI agent's connector settings.");
inline const QString ConnectorGuide::keychainNote = QStringLiteral(
    "Once Keychain is on, your AI agent can use your saved passwords without asking, unless you set that tool "
    "to ask in your AI agent. Turning Keychain on needs Touch ID once.");
inline const QString ConnectorGuide::helpKey = QStringLiteral("ConnectorGuideHelpURL");

} // namespace tandrel
