#pragma once

#include "DeviceBridge/Services/AppleService.h"
#include "Tandrel/Panes/ActivityListModel.h"
#include "Tandrel/Settings/MacSettings.h"
#include "Tandrel/Windows/AppEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>

#include <variant>
#include <vector>

namespace tandrel {

// The overview: whether this Mac is connected, whether the AI agent is working on it now (with the
// stop for everything), five of the switches as tiles, and the newest lines of the log. It changes
// nothing itself: every action goes to the model.
class OverviewPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(QString macName READ macName NOTIFY macNameChanged)
    Q_PROPERTY(bool paired READ paired NOTIFY bridgeChanged)
    Q_PROPERTY(QString statusWord READ statusWord NOTIFY bridgeChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY bridgeChanged)
    // BridgeGlue::State as a number, for the connection badge.
    Q_PROPERTY(int bridgeState READ bridgeState NOTIFY bridgeChanged)
    // An agent action runs now.
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    // Each with "title", "detail", "on", "iconBundleID" (empty when the app is not installed),
    // "glyph", "destination" (where a click on the tile goes) and "switchName" (the short name of
    // one of the person's switches, empty for an Apple service's).
    Q_PROPERTY(QVariantList tiles READ tileList NOTIFY tilesChanged)
    Q_PROPERTY(tandrel::ActivityListModel* recent READ recent CONSTANT)
public:
    static constexpr int recentCount = 8;

    struct Tile {
        QString title;
        QString detail;
        // The switch behind the tile: one of the person's, or an Apple service's.
        std::variant<MacSettings::Switch, AppleService> which;
        QString bundleID;
        QString glyph;
        QString destination;
    };
    static const std::vector<Tile>& tileTable();

    explicit OverviewPaneModel(QObject* parent = nullptr);

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);

    QString macName() const { return m_macName; }
    bool paired() const;
    QString statusWord() const;
    QString statusLine() const;
    int bridgeState() const;
    bool working() const;
    bool isOn(const Tile& tile) const;
    QVariantList tileList() const;
    ActivityListModel* recent() { return &m_recent; }

    // Ends every running program and every waiting action, and says so once in the log.
    Q_INVOKABLE void stop();
    // A flip of the tile at the index; the work runs in a task of its own.
    Q_INVOKABLE void setTile(int index, bool on);

signals:
    void environmentChanged();
    void macNameChanged();
    void bridgeChanged();
    void workingChanged();
    void tilesChanged();

private:
    void readName();
    void readRecent();
    // One add: its row on top, and the row it pushes past the eight shown gone.
    void followRecent();

    QPointer<AppEnvironment> m_environment;
    QList<QMetaObject::Connection> m_following;
    QString m_macName;
    ActivityListModel m_recent;
};

} // namespace tandrel
