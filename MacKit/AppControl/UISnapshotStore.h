#pragma once

#include "MacKit/AppControl/UIRecords.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace tandrel {

// The last few app snapshots, each with the live element behind every reference, so that an act can
// name a snapshot and a reference and never the element itself. It keeps no values, only handles,
// roles, titles, labels and offered actions. Callable from any thread.
class UISnapshotStore {
public:
    using Clock = std::function<double()>; // seconds; callable from any thread

    static constexpr double lifetime = 600;
    static constexpr std::size_t kept = 8;

    struct Info {
        QString role;
        bool secure = false;
        std::vector<std::optional<QString>> texts; // title and label as walked, uncut
        QStringList actions; // wire names

        bool operator==(const Info&) const = default;
    };
    struct Entry {
        UIApp app;
        std::optional<UIHandle> window;
        std::map<QString, UIHandle> handles;
        std::map<QString, Info> info;
        double at = 0;
    };
    struct Target {
        UIApp app;
        UIHandle handle;
        QString role;
        std::vector<std::optional<QString>> texts;
        std::optional<UIHandle> window;
    };

    explicit UISnapshotStore(Clock now);

    // Builds the snapshot of a walk and stores its entry, dropping the oldest beyond `kept`. The
    // window title comes already cut.
    UISnapshot record(const UIApp& app, const std::optional<QString>& window, const std::vector<UINodeInfo>& nodes,
        bool truncated, const std::optional<UIHandle>& windowHandle, const std::vector<UIWindowInfo>& windows);
    // Resolves a reference for acting on the running app (only its pid counts); throws ActionError.
    Target target(const QString& snapshot, const QString& ref, const UIApp& app, UIAction action) const;
    // The stored title and label of a reference, whatever the snapshot's age; empty when unknown.
    std::vector<std::optional<QString>> texts(const QString& snapshot, const QString& ref) const;
    // The element of a reference of a usable snapshot; none otherwise.
    std::optional<UIHandle> handle(const QString& snapshot, const QString& ref) const;

private:
    static QString newIdentifier();
    void store(const QString& identifier, Entry entry);

    Clock m_now;
    mutable std::mutex m_lock; // guards m_entries and m_order, for single map and list operations
    std::map<QString, Entry> m_entries;
    std::vector<QString> m_order; // oldest first
};

} // namespace tandrel
