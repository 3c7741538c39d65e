/*
 * Reads always-allow decisions from the model's store, words them and withdraws them, with a QML
 * list on top. The free functions do the work on a model; AlwaysAllowedList adds the environment,
 * the prefixes and a copy of the rows as variant maps. A setter given a new value ends in reread,
 * which rebuilds that copy, while stop goes back to the store by id.
 */
#include "Tandrel/Kit/AlwaysAllowed.h"

#include "MacBridge/AppControl/MacAlwaysAllowStore.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/App/AppModel.h"
#include "Tandrel/Texts/UserMessage.h"

#include <QVariantMap>

namespace tandrel {

QString AllowedItem::id() const
{
    return AlwaysAllowStore::combinedKey(kind, key);
}

std::vector<AllowedItem> allowedItems(const QStringList& prefixes, AppModel& model)
{
    std::vector<AllowedItem> items;
    for (const auto& [kind, key] : model.alwaysAllowed().all()) {
        // A kind matching two prefixes is still listed once, and with no prefixes nothing is
        // listed.
        const bool listed = std::any_of(prefixes.begin(), prefixes.end(),
            [&kind = kind](const QString& prefix) { return kind.rawValue.startsWith(prefix); });
        if (listed)
            items.push_back({ kind, key });
    }
    return items;
}

QString allowedLabel(const AllowedItem& item)
{
    return MacAlwaysAllowStore::choiceLabel(item.kind, item.key)
        .value_or(item.key + QStringLiteral(" (") + item.kind.rawValue + QLatin1Char(')'));
}

bool stopAlwaysAllowing(const AllowedItem& item, AppModel& model)
{
    // A null pointer from withdraw counts as success; anything else becomes the log text.
    if (const std::exception_ptr failure = model.alwaysAllowed().withdraw(item.kind, item.key)) {
        model.log().add(ActivityLog::Kind::setting, QStringLiteral("Could not stop always allowing ") + allowedLabel(item)
                + QStringLiteral(": ") + userMessage(failure, model.appName()));
        return false;
    }
    model.log().add(ActivityLog::Kind::setting, QStringLiteral("Stopped always allowing: ") + allowedLabel(item));
    return true;
}

void AlwaysAllowedList::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    disconnect(m_following);
    m_environment = environment;
    if (environment) {
        // Queued: the switch action drops the app decisions after the settings announced the
        // change, so the list is read once that is done.
        m_following = connect(environment->settings(), &MacSettings::changed, this, &AlwaysAllowedList::reread,
            Qt::QueuedConnection);
    }
    emit environmentChanged();
    reread();
}

void AlwaysAllowedList::setPrefixes(const QStringList& prefixes)
{
    if (prefixes == m_prefixes)
        return;
    m_prefixes = prefixes;
    reread();
}

void AlwaysAllowedList::setRefresh(int refresh)
{
    if (refresh == m_refresh)
        return;
    m_refresh = refresh;
    reread();
}

void AlwaysAllowedList::reread()
{
    m_items.clear();
    if (m_environment) {
        for (const AllowedItem& item : allowedItems(m_prefixes, m_environment->model()))
            m_items.append(QVariantMap { { QStringLiteral("id"), item.id() }, { QStringLiteral("label"), allowedLabel(item) } });
    }
    // Sent even when the rows came out the same, because it is also the notify signal of prefixes
    // and refresh.
    emit itemsChanged();
}

void AlwaysAllowedList::stop(const QString& id)
{
    if (!m_environment)
        return;
    // Searches the store as it is now, not the rows shown, so a row whose decision is already gone
    // finds nothing. The rows are not reread here; that comes with the settings' change signal or
    // a new refresh value.
    for (const AllowedItem& item : allowedItems(m_prefixes, m_environment->model())) {
        if (item.id() == id) {
            stopAlwaysAllowing(item, m_environment->model());
            return;
        }
    }
}

} // namespace tandrel
