/*
 * Holds the main window's selection as an optional pane plus a map of the segment last chosen in
 * each pane, and derives the title, picker and detail view from the two. Changes of selection go
 * through change(), which compares the state before and after and emits only the signals that
 * apply. Text coming from QML is converted through PaneMap before it reaches that state. The setup
 * flag is separate: it is read from the defaults and followed there for as long as the environment
 * stays the same.
 */
#include "Tandrel/Windows/MainWindowModel.h"

#include "Tandrel/App/AppModel.h"
#include "Tandrel/Windows/AppEnvironment.h"
#include "Tandrel/Windows/WelcomeViewModel.h"

#include <algorithm>
#include <tuple>

namespace tandrel {

namespace {

QString paneView(PaneMap::Segment segment)
{
    switch (segment) {
    case PaneMap::Segment::apps:
        return QStringLiteral("AppsPane");
    case PaneMap::Segment::appleApps:
        return QStringLiteral("AppleAppsPane");
    case PaneMap::Segment::files:
        return QStringLiteral("FilesPane");
    case PaneMap::Segment::scripts:
        return QStringLiteral("ScriptsPane");
    case PaneMap::Segment::control:
        return QStringLiteral("AgentControlPane");
    // Leaves the switch for the return below, which thus also serves any value outside the enum.
    // With no default label, a compiler that checks switches can point out a newly added segment.
    case PaneMap::Segment::asksFirst:
        break;
    }
    return QStringLiteral("StandingOrdersPane");
}

} // namespace

MainWindowModel::MainWindowModel(QObject* parent)
    : MainWindowModel(PaneMap::Destination::overview, parent)
{
}

MainWindowModel::MainWindowModel(PaneMap::Destination destination, QObject* parent)
    : QObject(parent)
{
    // Written straight to the fields, without change(): nothing can be connected to an object
    // still under construction.
    const auto [pane, segment] = PaneMap::place(destination);
    m_pane = pane;
    if (segment)
        m_segments[pane] = *segment;
}

void MainWindowModel::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    // On the first call the connection is still empty, and disconnecting an empty one does
    // nothing.
    disconnect(m_following);
    m_environment = environment;
    if (m_environment)
        m_following = m_environment->followDefault(WelcomeViewModel::doneKey, this, [this] { readOnboarded(); });
    // Also run for a null environment, which turns onboarded back to false.
    readOnboarded();
    emit environmentChanged();
}

void MainWindowModel::readOnboarded()
{
    const bool onboarded = m_environment && m_environment->model().defaults().boolValue(WelcomeViewModel::doneKey).value_or(false);
    if (onboarded == m_onboarded)
        return;
    m_onboarded = onboarded;
    emit onboardedChanged();
}

QVariantList MainWindowModel::panes() const
{
    QVariantList rows;
    for (PaneMap::Pane pane : PaneMap::allPanes()) {
        rows.append(QVariantMap { { QStringLiteral("value"), PaneMap::rawValue(pane) },
            { QStringLiteral("title"), PaneMap::title(pane) }, { QStringLiteral("symbol"), PaneMap::symbol(pane) } });
    }
    return rows;
}

QString MainWindowModel::pane() const
{
    return m_pane ? PaneMap::rawValue(*m_pane) : QString();
}

QString MainWindowModel::paneTitle() const
{
    return m_pane ? PaneMap::title(*m_pane) : QString();
}

QVariantList MainWindowModel::segments() const
{
    QVariantList rows;
    if (!m_pane)
        return rows;
    for (PaneMap::Segment segment : PaneMap::segments(*m_pane)) {
        rows.append(QVariantMap { { QStringLiteral("value"), PaneMap::rawValue(segment) },
            { QStringLiteral("title"), PaneMap::title(segment) } });
    }
    return rows;
}

std::optional<PaneMap::Segment> MainWindowModel::currentSegment() const
{
    if (!m_pane)
        return std::nullopt;
    // The remembered segment is returned without checking that it belongs to the pane, so the
    // writers of m_segments must keep that true. A pane not in the map falls back to its first
    // segment, or to none if it has no picker.
    if (const auto remembered = m_segments.find(*m_pane); remembered != m_segments.end())
        return remembered->second;
    return PaneMap::firstSegment(*m_pane);
}

QString MainWindowModel::segment() const
{
    const auto current = currentSegment();
    return current ? PaneMap::rawValue(*current) : QString();
}

QString MainWindowModel::detail() const
{
    if (const auto current = currentSegment())
        return paneView(*current);
    // Reached only when there is no current segment. A cleared selection compares unequal to
    // activity and so ends at the overview, as do other panes without a picker.
    if (m_pane == PaneMap::Pane::activity)
        return QStringLiteral("ActivityPane");
    return QStringLiteral("OverviewPane");
}

// Applies a change and says only what it changed.
template <typename Change>
void MainWindowModel::change(Change&& apply)
{
    // A snapshot of the derived values too, since one write can move several of them. Going to
    // another segment of the pane already selected changes the segment and the detail but not the
    // pane, so paneChanged stays silent; choosing the current segment again emits nothing.
    const auto before = std::make_tuple(m_pane, currentSegment(), detail());
    apply();
    if (std::get<0>(before) != m_pane)
        emit paneChanged();
    if (std::get<1>(before) != currentSegment())
        emit segmentChanged();
    if (std::get<2>(before) != detail())
        emit detailChanged();
}

void MainWindowModel::selectPane(const QString& pane)
{
    selectPane(PaneMap::paneFrom(pane));
}

void MainWindowModel::selectPane(std::optional<PaneMap::Pane> pane)
{
    change([&] { m_pane = pane; });
}

void MainWindowModel::chooseSegment(const QString& segment)
{
    const auto chosen = PaneMap::segmentFrom(segment);
    if (!m_pane || !chosen)
        return;
    // Keeps a foreign segment out of the map, where currentSegment() would return it and detail()
    // would show another pane's view.
    const auto mine = PaneMap::segments(*m_pane);
    if (std::find(mine.begin(), mine.end(), *chosen) == mine.end())
        return;
    change([&] { m_segments[*m_pane] = *chosen; });
}

void MainWindowModel::go(PaneMap::Destination destination)
{
    const auto [pane, segment] = PaneMap::place(destination);
    // Segment and pane are written in one change, so listeners hear of it once both are in place
    // and never see the new pane with its old segment.
    change([&] {
        if (segment)
            m_segments[pane] = *segment;
        m_pane = pane;
    });
}

void MainWindowModel::go(const QString& destination)
{
    // An unknown destination is ignored and the selection stays, unlike selectPane, where unknown
    // text clears it.
    if (const auto known = PaneMap::destinationFrom(destination))
        go(*known);
}

void MainWindowModel::shown()
{
    if (!m_environment)
        return;
    m_environment->activateApp();
    AppModel& model = m_environment->model();
    model.settings().reload();
    model.switchesChanged();
}

void MainWindowModel::continueSetup()
{
    if (m_environment)
        m_environment->openWindow(QStringLiteral("welcome"));
}

} // namespace tandrel
