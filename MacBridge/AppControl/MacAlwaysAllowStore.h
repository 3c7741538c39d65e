#pragma once

#include "DeviceBridge/Pipeline/AlwaysAllowStore.h"
#include "MacBridge/Switches/SwitchStore.h"
#include "Platform/Defaults.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tandrel {

class ScriptLibrary;

// The Mac's always-allow decisions. Reading an app's window, listing and reading a shared folder and
// reading Safari's sites are kept here, each as a signed switch "allow.KIND.TARGET" (the trust) and
// a line of a plain index (only for listing); every other kind goes to the fallback store. Kinds that
// change things are never always allowed, whichever store would hold them.
class MacAlwaysAllowStore : public AlwaysAllowStore {
public:
    using Switches = std::function<std::shared_ptr<SwitchStore>()>;

    static inline const QString indexKey = QStringLiteral("bridge.alwaysAllow.apps");

    // `signed` is asked on every use, so the store installed later at start-up is the one used.
    MacAlwaysAllowStore(std::shared_ptr<ScriptLibrary> library, std::shared_ptr<AlwaysAllowStore> other, Switches signedSwitches,
        std::shared_ptr<Defaults> index);

    static const std::vector<JobKind>& appKinds();
    static const std::vector<JobKind>& fileKinds();
    static const std::vector<JobKind>& safariKinds();
    static const std::vector<JobKind>& changeKinds();
    // "allow." + kind + "." + target.
    static QString switchKey(const JobKind& kind, const QString& target);

    bool contains(const JobKind& kind, const QString& key) const override;
    void add(const JobKind& kind, const QString& key) override;
    // Never fails visibly; see withdraw.
    void remove(const JobKind& kind, const QString& key) override;
    // As remove, and says why when the decision's switch could not be turned off: the decision is
    // then still in force, so it keeps its index entry and stays listed. Null when it is withdrawn.
    std::exception_ptr withdraw(const JobKind& kind, const QString& key);
    // The fallback's decisions first, then this store's.
    std::vector<Entry> all() const override;

    // Revokes every app-control and Safari decision (app control switched off).
    void removeAllApps();
    // Revokes the decisions of exactly this folder.
    void removeFolder(const QString& path);
    // Clears every decision of a kind that changes things, here, in the saved scripts and in the
    // fallback; at every start-up.
    void removeAllChanges();
    // Drops the index elements of kinds that change things, switching each off.
    void purgeNeverAllowed();

    // The text of one decision for the settings list; none for a kind it does not word.
    static std::optional<QString> choiceLabel(const JobKind& kind, const QString& app);

private:
    static bool isOwn(const JobKind& kind);
    static bool isChange(const JobKind& kind);
    // Under the lock: drops the usable elements whose pair `drop` picks, switching each off.
    void dropWhere(const std::function<bool(const JobKind&, const QString&)>& drop);
    QStringList readIndex() const;
    void writeIndex(QStringList index) const;

    std::shared_ptr<ScriptLibrary> m_library;
    std::shared_ptr<AlwaysAllowStore> m_other;
    Switches m_signed;
    std::shared_ptr<Defaults> m_index;
    mutable std::mutex m_lock; // guards the index from its read to its write
};

} // namespace tandrel
