#pragma once

#include "Platform/LocalServices.h"

#include <mutex>

namespace tandrel {

// Services the test announces: a browse answers at once with those of its type, and each browse's
// wait is recorded.
class MemoryLocalServices : public LocalServices {
public:
    void announce(LocalService service, std::optional<LocalServiceAddress> address);
    void clear();
    QList<std::chrono::milliseconds> browses() const;

    QList<LocalService> browse(const QString& type, std::chrono::milliseconds wait, std::stop_token stop) const override;
    std::optional<LocalServiceAddress> resolve(const LocalService& service, std::chrono::milliseconds wait,
        std::stop_token stop) const override;

private:
    struct Entry {
        LocalService service;
        std::optional<LocalServiceAddress> address;
    };

    mutable std::mutex m_lock;
    QList<Entry> m_entries;
    mutable QList<std::chrono::milliseconds> m_browses;
};

} // namespace tandrel
