#pragma once

#include "DeviceBridge/Async/OneShot.h"
#include "MacBridge/AppleTV/SavedAppleTV.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <deque>
#include <functional>

namespace tandrel {

// Where this Mac's Apple TV pairings live: the whole list, read and replaced whole.
class AppleTVPairingStore {
public:
    using Edit = std::function<QList<SavedAppleTV>(QList<SavedAppleTV>)>;

    virtual ~AppleTVPairingStore() = default;

    // The list to show; anything that cannot be read reads as empty. Never fails.
    virtual QCoro::Task<QList<SavedAppleTV>> load() = 0;
    // The list to change and save back: fails (ExecutorError) when it cannot be read, so that a
    // save never writes over pairings it could not see.
    virtual QCoro::Task<QList<SavedAppleTV>> loadForChange() = 0;
    // Replaces the list; fails with an ExecutorError, leaving what was stored.
    virtual QCoro::Task<void> save(QList<SavedAppleTV> list) = 0;

    // Reads for change, edits and saves, one change at a time on this store, so that two changes
    // ending together both stay. Every read-change-save of the list goes through here.
    QCoro::Task<void> change(Edit edit);

private:
    // The event loop's: the lock is awaited, never a thread's.
    bool m_changing = false;
    std::deque<OneShot<bool>> m_waiting;
};

} // namespace tandrel
