/*
 * Keeps always-allow decisions in two places and checks the kind before it answers. contains, add
 * and all turn away kinds that change things before looking further; the store's own kinds then go
 * to a signed switch plus an index line, and other kinds to the fallback store. The switch alone
 * decides whether something is allowed, while the index tells all and dropWhere which targets
 * exist. The switch is written before the index, and the lock covers each rewrite of the index.
 */
#include "MacBridge/AppControl/MacAlwaysAllowStore.h"

#include "MacKit/Scripts/ScriptLibrary.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

bool among(const std::vector<JobKind>& kinds, const JobKind& kind)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Kind and target; none unless the element splits into exactly those two.
std::optional<AlwaysAllowStore::Entry> split(const QString& element)
{
    const qsizetype separator = element.indexOf(AlwaysAllowStore::unitSeparator);
    // Rejects a missing separator (-1), an empty kind (0) and an empty target (last position). The
    // first separator splits, so a later one stays in the target.
    if (separator <= 0 || separator == element.size() - 1)
        return std::nullopt;
    return AlwaysAllowStore::Entry { JobKind(element.left(separator)), element.mid(separator + 1) };
}

} // namespace

MacAlwaysAllowStore::MacAlwaysAllowStore(std::shared_ptr<ScriptLibrary> library, std::shared_ptr<AlwaysAllowStore> other,
    Switches signedSwitches, std::shared_ptr<Defaults> index)
    : m_library(std::move(library))
    , m_other(std::move(other))
    , m_signed(std::move(signedSwitches))
    , m_index(std::move(index))
{
}

// macUIAct is listed here and in changeKinds. contains and add ask isChange first, so it is never
// allowed, yet withdraw and removeAllApps can still clear a decision left for it.
const std::vector<JobKind>& MacAlwaysAllowStore::appKinds()
{
    static const std::vector<JobKind> kinds { JobKind::macUIRead, JobKind::macUIScreenshot, JobKind::macUIAct };
    return kinds;
}

const std::vector<JobKind>& MacAlwaysAllowStore::fileKinds()
{
    static const std::vector<JobKind> kinds { JobKind::macFilesList, JobKind::macFilesRead };
    return kinds;
}

const std::vector<JobKind>& MacAlwaysAllowStore::safariKinds()
{
    static const std::vector<JobKind> kinds { JobKind::macSafariTabs, JobKind::macSafariOpen, JobKind::macSafariRead,
        JobKind::macSafariAct };
    return kinds;
}

// Being listed here outranks the other lists: such a kind cannot be added and contains answers
// false for it, whatever a switch or the fallback holds.
const std::vector<JobKind>& MacAlwaysAllowStore::changeKinds()
{
    // A function-local static: built once, also under concurrent first use.
    static const std::vector<JobKind> kinds { JobKind::macUIAct, JobKind::macUISteps, JobKind::macScriptRun,
        JobKind::macScriptEval, JobKind::shortcutRun, JobKind::macSafariAct, JobKind::macSafariEval,
        JobKind::macSafariAutofill, JobKind::macFilesWrite, JobKind::macSystemSet, JobKind::macSystemPower,
        JobKind::macAppsOpen, JobKind::macAppsQuit };
    return kinds;
}

// Only ever built, never taken apart again, so dots inside a target do no harm. add, contains and
// withdraw must all use this same form to meet the same switch.
QString MacAlwaysAllowStore::switchKey(const JobKind& kind, const QString& target)
{
    return u"allow."_s + kind.rawValue + u'.' + target;
}

bool MacAlwaysAllowStore::isOwn(const JobKind& kind)
{
    return among(appKinds(), kind) || among(fileKinds(), kind) || among(safariKinds(), kind);
}

bool MacAlwaysAllowStore::isChange(const JobKind& kind)
{
    return among(changeKinds(), kind);
}

bool MacAlwaysAllowStore::contains(const JobKind& kind, const QString& key) const
{
    // Has to come before isOwn: macUIAct and macSafariAct are in both lists, and a switch left on
    // would otherwise allow them.
    if (isChange(kind))
        return false;
    if (isOwn(kind))
        return m_signed()->isOn(switchKey(kind, key));
    return m_other->contains(kind, key);
}

void MacAlwaysAllowStore::add(const JobKind& kind, const QString& key)
{
    if (isChange(kind))
        return;
    if (!isOwn(kind)) {
        m_other->add(kind, key);
        return;
    }
    try {
        m_signed()->set(switchKey(kind, key), true);
    } catch (...) {
        // Without its switch the decision is not trusted, so it is not listed either.
        return;
    }
    const std::lock_guard lock(m_lock);
    QStringList index = readIndex();
    // Adding the same decision twice appends a second line, which writeIndex removes.
    index.append(combinedKey(kind, key));
    writeIndex(std::move(index));
}

void MacAlwaysAllowStore::remove(const JobKind& kind, const QString& key)
{
    // The reason for a failure is dropped here; call withdraw to learn it.
    withdraw(kind, key);
}

// Asks isOwn but not isChange, so a leftover decision of a kind that changes things can still be
// withdrawn.
std::exception_ptr MacAlwaysAllowStore::withdraw(const JobKind& kind, const QString& key)
{
    if (!isOwn(kind)) {
        m_other->remove(kind, key);
        return nullptr;
    }
    try {
        // The switch goes first: if it cannot be turned off, the index line stays and the decision
        // can be seen and withdrawn again.
        m_signed()->set(switchKey(kind, key), false);
    } catch (...) {
        return std::current_exception();
    }
    const std::lock_guard lock(m_lock);
    QStringList index = readIndex();
    index.removeAll(combinedKey(kind, key));
    writeIndex(std::move(index));
    return nullptr;
}

std::vector<AlwaysAllowStore::Entry> MacAlwaysAllowStore::all() const
{
    QStringList index;
    {
        const std::lock_guard lock(m_lock);
        index = readIndex();
    }
    std::vector<Entry> entries;
    for (const Entry& entry : m_other->all()) {
        if (!isChange(entry.first))
            entries.push_back(entry);
    }
    for (const QString& element : index) {
        const std::optional<Entry> entry = split(element);
        // An index line proves nothing by itself: it is listed only while its switch is on, and
        // contains also drops kinds that change things.
        if (entry && isOwn(entry->first) && contains(entry->first, entry->second))
            entries.push_back(*entry);
    }
    return entries;
}

// drop runs under a lock that is not recursive, so it must not call add, withdraw or all on this
// store. Lines that split cannot read are kept.
void MacAlwaysAllowStore::dropWhere(const std::function<bool(const JobKind&, const QString&)>& drop)
{
    const std::lock_guard lock(m_lock);
    QStringList kept;
    for (const QString& element : readIndex()) {
        const std::optional<Entry> entry = split(element);
        if (!entry || !drop(entry->first, entry->second)) {
            kept.append(element);
            continue;
        }
        try {
            m_signed()->set(switchKey(entry->first, entry->second), false);
        } catch (...) {
            // The element goes anyway: a switch left on is trusted but never listed.
        }
    }
    writeIndex(std::move(kept));
}

void MacAlwaysAllowStore::removeAllApps()
{
    // Goes by the index, so decisions in the fallback store are untouched.
    dropWhere([](const JobKind& kind, const QString&) { return among(appKinds(), kind) || among(safariKinds(), kind); });
}

void MacAlwaysAllowStore::removeFolder(const QString& path)
{
    // An exact match: removing "/a" leaves a decision for "/a/b" in place.
    dropWhere([&](const JobKind& kind, const QString& target) { return among(fileKinds(), kind) && target == path; });
}

void MacAlwaysAllowStore::purgeNeverAllowed()
{
    dropWhere([](const JobKind& kind, const QString&) { return isChange(kind); });
}

// Covers the three places in turn: this store's index, the marks on saved scripts, and the
// fallback.
void MacAlwaysAllowStore::removeAllChanges()
{
    purgeNeverAllowed();
    for (const SavedScript& script : m_library->all()) {
        // Scripts without a mark are skipped, so they are not written again for nothing.
        if (!script.alwaysAllowedHash)
            continue;
        try {
            m_library->setAlwaysAllow(false, script.name);
        } catch (...) {
            // A script that cannot be changed keeps its mark; the others are still cleared.
        }
    }
    // all() returns a list of its own, so removing from the store during the loop does not disturb
    // it.
    for (const Entry& entry : m_other->all()) {
        if (isChange(entry.first))
            m_other->remove(entry.first, entry.second);
    }
}

std::optional<QString> MacAlwaysAllowStore::choiceLabel(const JobKind& kind, const QString& app)
{
    if (kind == JobKind::macUIRead)
        return u"Read what "_s + app + u" shows without asking"_s;
    if (kind == JobKind::macUIScreenshot)
        return u"See pictures of "_s + app + u"'s window without asking"_s;
    // For folders the target is a path, of which the last part is shown: "/Users/me/Reports" reads
    // as "Reports".
    if (kind == JobKind::macFilesList)
        return u"See what is in "_s + QFileInfo(app).fileName() + u" without asking"_s;
    if (kind == JobKind::macFilesRead)
        return u"Read files in "_s + QFileInfo(app).fileName() + u" without asking"_s;
    if (kind == JobKind::macSafariTabs)
        return u"See your open Safari tabs without asking"_s;
    if (kind == JobKind::macSafariOpen)
        return u"Open pages on "_s + app + u" in Safari without asking"_s;
    if (kind == JobKind::macSafariRead)
        return u"Read pages on "_s + app + u" in Safari without asking"_s;
    return std::nullopt;
}

QStringList MacAlwaysAllowStore::readIndex() const
{
    return m_index->stringList(indexKey).value_or(QStringList());
}

// Callers that change the index hold the lock from readIndex to here. Sorting makes the stored
// list independent of the order in which decisions were added.
void MacAlwaysAllowStore::writeIndex(QStringList index) const
{
    index.removeDuplicates();
    index.sort();
    m_index->setValue(indexKey, index);
}

} // namespace tandrel
