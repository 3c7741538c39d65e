/*
 * Turns the app model's state into what the overview pane shows, and hands the pane's clicks back
 * to the model. setEnvironment is the hub: it links the model's signals to this object's own, and
 * the status and tile getters read the model afresh when the bindings ask again. Only the name and
 * the recent rows are kept as copies, renewed by readName, readRecent and followRecent. Without an
 * environment the getters give the unconnected, idle and switched-off answers.
 */
#include "Tandrel/Panes/OverviewPaneModel.h"

#include "MacKit/Actions/MacActions.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/App/AppModel.h"
#include "Tandrel/App/RunningJobs.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Kit/AppleAppIcon.h"
#include "Tandrel/Kit/SwitchAction.h"
#include "Tandrel/Kit/ThisMacName.h"
#include "Tandrel/Panes/AppleAppsPaneModel.h"
#include "Tandrel/Settings/CaptureName.h"

namespace tandrel {

namespace {

// Both tables need an entry for the service, since at() supplies no default for one that is
// missing.
OverviewPaneModel::Tile serviceTile(AppleService service, const char* glyph)
{
    return { AppleServices::title(service), AppleAppsPaneModel::serviceDetails().at(service), service,
        AppleAppIcon::serviceBundleIDs().at(service), QString::fromLatin1(glyph), QStringLiteral("appleApps") };
}

} // namespace

const std::vector<OverviewPaneModel::Tile>& OverviewPaneModel::tileTable()
{
    // Built on the first call and not changed afterwards. The order matters: tileList lists the
    // tiles in it and setTile takes a position in it, so 1 is messages and 4 is the passwords
    // tile.
    static const std::vector<Tile> tiles {
        { QStringLiteral("Apps and Safari"), QStringLiteral("Open, read and work in your apps, with Music and TV."),
            MacSettings::Switch::appControl, QStringLiteral("com.apple.Safari"), QStringLiteral("mac"), QStringLiteral("apps") },
        serviceTile(AppleService::messages, "messages"),
        serviceTile(AppleService::reminders, "reminders"),
        serviceTile(AppleService::photos, "photos"),
        { QStringLiteral("Passwords"), QStringLiteral("Used to sign you in to websites. Your passwords are never shown."),
            MacSettings::Switch::keychain, QStringLiteral("com.apple.Passwords"), QStringLiteral("keychain"),
            QStringLiteral("appleApps") },
    };
    return tiles;
}

OverviewPaneModel::OverviewPaneModel(QObject* parent)
    : QObject(parent)
{
}

void OverviewPaneModel::setEnvironment(AppEnvironment* environment)
{
    // Setting the same environment again must not connect everything a second time, or one log
    // entry would add two rows.
    if (environment == m_environment)
        return;
    // Cuts the links made for the earlier environment. Left in place, an entry added to the old
    // log would make followRecent insert the front entry of the new one.
    for (const QMetaObject::Connection& connection : m_following)
        disconnect(connection);
    m_following.clear();
    m_environment = environment;
    if (m_environment) {
        AppModel& model = m_environment->model();
        // State that is read on demand is relayed signal to signal. The log and the name go
        // through methods instead, because their copies must be renewed first.
        m_following = {
            connect(&model.bridge(), &BridgeGlue::stateChanged, this, &OverviewPaneModel::bridgeChanged),
            connect(&model.bridge(), &BridgeGlue::pairedChanged, this, &OverviewPaneModel::bridgeChanged),
            connect(&model, &AppModel::runningChanged, this, &OverviewPaneModel::workingChanged),
            connect(&model.settings(), &MacSettings::changed, this, &OverviewPaneModel::tilesChanged),
            connect(&model.log(), &ActivityLog::added, this, &OverviewPaneModel::followRecent),
            connect(&model.log(), &ActivityLog::cleared, this, &OverviewPaneModel::readRecent),
            m_environment->followDefault(CaptureName::key, this, [this] { readName(); }),
        };
    }
    // Runs for a null environment too, which empties the name and the rows. The signals come after
    // the swap, so a binding that reads again on them meets the new environment.
    readName();
    readRecent();
    emit environmentChanged();
    emit bridgeChanged();
    emit workingChanged();
    emit tilesChanged();
}

bool OverviewPaneModel::paired() const
{
    return m_environment && m_environment->model().bridge().isPaired();
}

QString OverviewPaneModel::statusWord() const
{
    return paired() ? QStringLiteral("Ready") : QStringLiteral("Not connected");
}

QString OverviewPaneModel::statusLine() const
{
    return paired() ? QStringLiteral("You choose what asks you first in your AI agent's settings.")
                    : QStringLiteral("Your AI agent can't reach this Mac yet.");
}

int OverviewPaneModel::bridgeState() const
{
    return m_environment ? int(m_environment->model().bridge().state()) : int(BridgeGlue::State::unpaired);
}

bool OverviewPaneModel::working() const
{
    return m_environment && !m_environment->model().running().jobs().empty();
}

bool OverviewPaneModel::isOn(const Tile& tile) const
{
    if (!m_environment)
        return false;
    const MacSettings& settings = m_environment->model().settings();
    // The variant holds one of two kinds, and get_if gives null for the other, so the std::get
    // below is reached only when a switch is held.
    if (const auto* service = std::get_if<AppleService>(&tile.which))
        return settings.services().contains(*service);
    return settings.isOn(std::get<MacSettings::Switch>(tile.which));
}

QVariantList OverviewPaneModel::tileList() const
{
    QVariantList list;
    for (const Tile& tile : tileTable()) {
        // An app counts as installed when an icon is found for its bundle ID. The glyph is passed
        // either way, so the tile has something to draw without the icon.
        const bool installed = m_environment && m_environment->appIcons().image(tile.bundleID);
        const auto* which = std::get_if<MacSettings::Switch>(&tile.which);
        list.append(QVariantMap {
            { QStringLiteral("title"), tile.title },
            { QStringLiteral("detail"), tile.detail },
            { QStringLiteral("on"), isOn(tile) },
            { QStringLiteral("iconBundleID"), installed ? tile.bundleID : QString() },
            { QStringLiteral("glyph"), tile.glyph },
            { QStringLiteral("destination"), tile.destination },
            { QStringLiteral("switchName"), which ? MacSettings::name(*which) : QString() },
        });
    }
    return list;
}

void OverviewPaneModel::stop()
{
    if (m_environment)
        m_environment->model().stopEverything();
}

void OverviewPaneModel::setTile(int index, bool on)
{
    // With five tiles, 0 to 4 pass, while -1 and 5 do nothing.
    if (!m_environment || index < 0 || size_t(index) >= tileTable().size())
        return;
    const Tile& tile = tileTable()[size_t(index)];
    // The returned task is not awaited, and it gets a QPointer because the model may go before it
    // ends. Nothing is flipped here: the tiles are announced again when the settings emit changed.
    if (const auto* service = std::get_if<AppleService>(&tile.which))
        applyServiceSwitch(QPointer<AppModel>(&m_environment->model()), *service, on);
    else
        m_environment->applySwitch(std::get<MacSettings::Switch>(tile.which), on);
}

void OverviewPaneModel::readName()
{
    const QString name = m_environment ? thisMacName(m_environment->model().defaults()) : QString();
    if (name == m_macName)
        return;
    m_macName = name;
    emit macNameChanged();
}

void OverviewPaneModel::readRecent()
{
    std::deque<ActivityListModel::Row> rows;
    if (m_environment) {
        // The log's newest entry is at the front, so counting from 0 takes the newest ones: all of
        // 3 entries, or the first 8 of 20. After a clear the loop adds nothing and the list ends
        // up empty.
        const auto& entries = m_environment->model().log().entries();
        for (size_t i = 0; i < entries.size() && i < size_t(recentCount); ++i)
            rows.push_back({ entries[i], {} });
    }
    m_recent.setRows(std::move(rows));
}

void OverviewPaneModel::followRecent()
{
    // Relies on the log having stored the entry at its front before it emits added.
    m_recent.insert(0, { m_environment->model().log().entries().front(), {} });
    // With eight rows shown, the insert makes nine, at 0 to 8, so the row at recentCount is the
    // oldest one.
    if (m_recent.count() > recentCount)
        m_recent.remove(recentCount);
}

} // namespace tandrel
