/*
 * Turns one choice about the autonomy settings into a changed copy of the orders and leaves the
 * original as it was. Edits of the always-allow list go through changingAlwaysAllow, which
 * rewrites the policy's list alone; its callers then bring the paused set in line, so that no id
 * is both always allowed and paused. The send channels are groups of action ids on that same list,
 * so their ask switches and the single orders change the same data.
 */
#include "DeviceBridge/Pipeline/StandingOrders.h"

#include <set>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

StandingOrders::StandingOrders(AutonomyCatalog catalog, QSet<QString> paused)
    : m_catalog(std::move(catalog))
{
    // Asks m_catalog, since the parameter has been moved from by now.
    for (const QString& id : paused) {
        if (m_catalog.isOfferable(id) && !m_catalog.policy.alwaysAllow.contains(id))
            m_paused.insert(id);
    }
}

QList<StandingOrder> StandingOrders::rows() const
{
    QList<StandingOrder> rows;
    // An always-allowed id that is not offerable gets no row here, though it stays in the policy.
    for (const auto& action : m_catalog.offerable()) {
        auto state = StandingOrder::State::off;
        if (policy().alwaysAllow.contains(action.id))
            state = StandingOrder::State::active;
        else if (m_paused.contains(action.id))
            state = StandingOrder::State::paused;
        rows.append({ action.id, action.category, action.label, state });
    }
    return rows;
}

StandingOrders StandingOrders::changingAlwaysAllow(const QStringList& added, const QStringList& removed) const
{
    const QStringList& current = policy().alwaysAllow;
    std::set<QString> wanted(current.begin(), current.end());
    wanted.insert(added.begin(), added.end());
    // Removal comes after the insertion, so an id in both lists ends up removed.
    for (const QString& id : removed)
        wanted.erase(id);

    // The ids kept in their order, then the new ones in catalog order: an id the catalog does not
    // allow never enters.
    QStringList rebuilt;
    // The set only answers membership; the order comes from these two loops. With a, b, c in the
    // list, adding d and removing b gives a, c, d.
    for (const QString& id : current) {
        if (wanted.count(id))
            rebuilt << id;
    }
    for (const auto& action : m_catalog.allowable) {
        if (wanted.count(action.id) && !current.contains(action.id) && !rebuilt.contains(action.id))
            rebuilt << action.id;
    }
    StandingOrders changed = *this;
    changed.m_catalog.policy.alwaysAllow = rebuilt;
    return changed;
}

std::optional<StandingOrders> StandingOrders::creating(const QString& id) const
{
    if (!m_catalog.isOfferable(id))
        return std::nullopt;
    auto changed = changingAlwaysAllow({ id }, {});
    changed.m_paused.remove(id);
    return changed;
}

std::optional<StandingOrders> StandingOrders::pausing(const QString& id) const
{
    if (!policy().alwaysAllow.contains(id) || !m_catalog.isOfferable(id))
        return std::nullopt;
    auto changed = changingAlwaysAllow({}, { id });
    changed.m_paused.insert(id);
    return changed;
}

// The resumed id goes in behind the ones that were kept, not back to the place it had before the
// pause.
std::optional<StandingOrders> StandingOrders::resuming(const QString& id) const
{
    if (!m_paused.contains(id) || !m_catalog.isOfferable(id))
        return std::nullopt;
    auto changed = changingAlwaysAllow({ id }, {});
    changed.m_paused.remove(id);
    return changed;
}

// Never refuses: an id that is neither always allowed nor paused gives an equal copy.
StandingOrders StandingOrders::deleting(const QString& id) const
{
    auto changed = changingAlwaysAllow({}, { id });
    changed.m_paused.remove(id);
    return changed;
}

std::optional<StandingOrders> StandingOrders::settingLevel(AutonomyLevel level, const QString& category) const
{
    if (!m_catalog.hasCategory(category))
        return std::nullopt;
    StandingOrders changed = *this;
    auto& levels = changed.m_catalog.policy.levels;
    if (level == m_catalog.defaultLevel)
        levels.erase(category);
    else
        levels.insert_or_assign(category, level);
    return changed;
}

std::optional<AutonomyLevel> StandingOrders::askLevel() const
{
    // Equal levels collapse in the set, so its size is 1 only when all agree; no categories at all
    // gives none too.
    std::set<AutonomyLevel> levels;
    for (const auto& category : m_catalog.categories)
        levels.insert(m_catalog.level(category.id));
    if (levels.size() != 1)
        return std::nullopt;
    return *levels.begin();
}

StandingOrders StandingOrders::settingAskLevel(AutonomyLevel level) const
{
    StandingOrders changed = *this;
    // Walks this object's categories, not those of the copy replaced on each pass. The ids come
    // from the catalog itself, so settingLevel has a value to give.
    for (const auto& category : m_catalog.categories)
        changed = *changed.settingLevel(level, category.id);
    return changed;
}

bool StandingOrders::asksBefore(SendAsk channel) const
{
    // One action missing from the always-allow list is enough to make the channel ask.
    const QStringList channelActions = actions(channel, m_catalog);
    return std::any_of(channelActions.begin(), channelActions.end(),
        [&](const QString& id) { return !policy().alwaysAllow.contains(id); });
}

StandingOrders StandingOrders::settingAskBefore(SendAsk channel, bool ask) const
{
    const QStringList channelActions = actions(channel, m_catalog);
    if (channelActions.isEmpty())
        return *this;
    auto changed = ask ? changingAlwaysAllow({}, channelActions) : changingAlwaysAllow(channelActions, {});
    // Cleared both ways: asking again leaves these orders off, not paused.
    for (const QString& id : channelActions)
        changed.m_paused.remove(id);
    return changed;
}

bool StandingOrders::loosens(const StandingOrders& to) const
{
    // One loosened channel is enough, even if the other gets stricter. Changed levels and actions
    // outside the channels do not count.
    return std::any_of(allSendAsks.begin(), allSendAsks.end(),
        [&](SendAsk channel) { return asksBefore(channel) && !to.asksBefore(channel); });
}

JSONValue StandingOrders::body() const
{
    JSONValue body = policy().toJSON();
    body.object()->erase(u"v"_s);
    body.object()->erase(u"updatedAt"_s);
    return body;
}

} // namespace tandrel
