/*
 * Runs each edit of the saved pairings as one load, edit and save, with later callers queued in
 * order of arrival.
 */
#include "MacBridge/AppleTV/AppleTVPairingStore.h"

namespace tandrel {

QCoro::Task<void> AppleTVPairingStore::change(Edit edit)
{
    if (m_changing) {
        OneShot<bool> myTurn;
        m_waiting.push_back(myTurn);
        co_await myTurn;
    }
    // Already true for a resumed waiter: the flag stays set during a hand-over, so a newcomer
    // queues instead of slipping in.
    m_changing = true;
    // Hands the lock to the next waiter, or frees it, however the change ends.
    struct Turn {
        AppleTVPairingStore& store;
        ~Turn()
        {
            if (store.m_waiting.empty()) {
                store.m_changing = false;
                return;
            }
            OneShot<bool> next = store.m_waiting.front();
            store.m_waiting.pop_front();
            next.resume(true);
        }
    } turn { *this };
    QCoro::Task<QList<SavedAppleTV>> loading = loadForChange();
    QList<SavedAppleTV> list = co_await std::move(loading);
    QCoro::Task<void> saving = save(edit(std::move(list)));
    co_await std::move(saving);
}

} // namespace tandrel
