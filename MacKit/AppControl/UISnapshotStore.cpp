/*
 * Turns a walked window into the snapshot handed to the agent, and keeps beside it an entry that
 * leads a reference back to its element. record builds both in one pass over the nodes and hands
 * the entry to store, which stamps its time and drops the oldest. target, texts and handle later
 * look the entry up by snapshot and reference, with target as the strict path that refuses with a
 * sentence. The map and the order list are shared, so each access to them holds the lock.
 */
#include "MacKit/AppControl/UISnapshotStore.h"

#include "MacKit/Actions/ActionError.h"
#include "MacKit/AppControl/UIGuard.h"
#include "MacKit/AppControl/UIReading.h"

#include <QUuid>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

const QString staleText = u"That snapshot is too old or unknown. Read the app again with mac_read_app."_s;

} // namespace

UISnapshotStore::UISnapshotStore(Clock now)
    : m_now(std::move(now))
{
}

QString UISnapshotStore::newIdentifier()
{
    // The first 12 hex digits of a UUID come before its version digit, so all of them are random;
    // the result looks like s3f2a9c01b7de.
    return u's' + QUuid::createUuid().toString(QUuid::Id128).left(12).toLower();
}

UISnapshot UISnapshotStore::record(const UIApp& app, const std::optional<QString>& window,
    const std::vector<UINodeInfo>& nodes, bool truncated, const std::optional<UIHandle>& windowHandle,
    const std::vector<UIWindowInfo>& windows)
{
    using UIReading::cut;
    UISnapshot snapshot;
    snapshot.snapshot = newIdentifier();
    snapshot.app = app.name;
    snapshot.bundleId = app.bundleId;
    snapshot.window = window;
    snapshot.note = UIReading::snapshotNote;
    if (truncated)
        snapshot.truncated = true;
    if (windows.size() >= 2) {
        std::vector<UIWindowInfo> listed = windows;
        for (UIWindowInfo& info : listed)
            info.title = cut(info.title, 300);
        snapshot.windows = std::move(listed);
    }

    Entry entry { app, windowHandle, {}, {}, 0 };
    snapshot.elements.reserve(nodes.size());
    // References count from e1 in walk order and have meaning only within this snapshot; the next
    // one starts at e1 again.
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const UINodeInfo& node = nodes[n];
        const QString ref = u'e' + QString::number(n + 1);
        // Either the role and subrole mark the field as secure, or it is a text role whose title
        // or label reads like a secret. The second test is needed here because the walk withholds
        // values by role and subrole alone.
        const bool secure = UIGuard::isSecure(node.role, node.subrole)
            || (UIReading::isTextRole(node.role) && UIReading::isSecretField({ node.title, node.label }));
        const QStringList actions = UIReading::offeredActions(node.actions, node.role, secure);
        entry.handles.emplace(ref, node.handle);
        entry.info.emplace(ref, Info { node.role, secure, { node.title, node.label }, actions });

        UIElement element;
        element.ref = ref;
        element.depth = node.depth;
        element.role = node.role;
        element.subrole = node.subrole;
        element.title = cut(node.title, 300);
        element.label = cut(node.label, 300);
        if (!node.enabled)
            element.enabled = false;
        if (node.focused)
            element.focused = true;
        if (secure)
            element.secure = true;
        if (!actions.isEmpty())
            element.actions = actions;
        if (!secure) {
            element.value = cut(node.value, 2000);
            element.valueDescription = cut(node.valueDescription, 300);
            element.minValue = cut(node.minValue, 40);
            element.maxValue = cut(node.maxValue, 40);
            if (node.choices) {
                QStringList choices;
                // The limit applies before empty choices are dropped, so 3 empty ones among the
                // first 40 leave 37.
                for (const QString& choice : node.choices->mid(0, 40)) {
                    if (!choice.isEmpty())
                        choices.append(*cut(choice, 80));
                }
                element.choices = choices;
            }
        }
        snapshot.elements.push_back(std::move(element));
    }
    store(snapshot.snapshot, std::move(entry));
    return snapshot;
}

void UISnapshotStore::store(const QString& identifier, Entry entry)
{
    const std::lock_guard lock(m_lock);
    // The time is taken under the lock, so entries are stamped in the order they are listed. The
    // clock must not call back into the store, as the mutex is not recursive.
    entry.at = m_now();
    m_entries.insert_or_assign(identifier, std::move(entry));
    m_order.push_back(identifier);
    // The ninth entry pushes out the first, whatever its age.
    while (m_order.size() > kept) {
        m_entries.erase(m_order.front());
        m_order.erase(m_order.begin());
    }
}

UISnapshotStore::Target UISnapshotStore::target(const QString& snapshot, const QString& ref, const UIApp& app, UIAction action) const
{
    // The entry is copied out so that the checks and messages below run without the lock, and a
    // concurrent record can't remove it meanwhile.
    std::optional<Entry> entry;
    {
        const std::lock_guard lock(m_lock);
        if (const auto found = m_entries.find(snapshot); found != m_entries.end())
            entry = found->second;
    }
    // An age of exactly 600 seconds still counts as usable.
    if (!entry || m_now() - entry->at > lifetime)
        throw ActionError(staleText);
    if (entry->app.pid != app.pid)
        throw ActionError(u"That snapshot is from a different app, or the app was restarted. Read it again."_s);
    const auto handle = entry->handles.find(ref);
    const auto info = entry->info.find(ref);
    if (handle == entry->handles.end() || info == entry->info.end())
        throw ActionError(u"There is no "_s + quotedInput(ref) + u" in that snapshot."_s);
    // Checked before the offered actions, so that a secret field gets this reason and not a list
    // of what it supports.
    if (info->second.secure)
        throw ActionError(quotedInput(ref) + u" is a password field or holds a secret (a card number, code or PIN). Your AI agent never reads or types into it; the person fills it with Apple's AutoFill or Apple Pay instead."_s);
    const QString wire = toWire(action);
    if (!info->second.actions.contains(wire)) {
        const QString offered = info->second.actions.isEmpty() ? u"nothing"_s : info->second.actions.join(u", "_s);
        throw ActionError(quotedInput(ref) + u" ("_s + info->second.role + u") can't "_s + QString(wire).replace(u'_', u' ')
            + u". It supports: "_s + offered + u"."_s);
    }
    return { entry->app, handle->second, info->second.role, info->second.texts, entry->window };
}

std::vector<std::optional<QString>> UISnapshotStore::texts(const QString& snapshot, const QString& ref) const
{
    const std::lock_guard lock(m_lock);
    const auto entry = m_entries.find(snapshot);
    if (entry == m_entries.end())
        return {};
    const auto info = entry->second.info.find(ref);
    // A known reference gives two entries even when the control has neither title nor label; an
    // empty vector means that it was not found.
    return info == entry->second.info.end() ? std::vector<std::optional<QString>> {} : info->second.texts;
}

std::optional<UIHandle> UISnapshotStore::handle(const QString& snapshot, const QString& ref) const
{
    const std::lock_guard lock(m_lock);
    const auto entry = m_entries.find(snapshot);
    if (entry == m_entries.end() || m_now() - entry->second.at > lifetime)
        return std::nullopt;
    const auto handle = entry->second.handles.find(ref);
    return handle == entry->second.handles.end() ? std::nullopt : std::optional(handle->second);
}

} // namespace tandrel
