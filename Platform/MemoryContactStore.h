#pragma once

#include "Platform/ContactStore.h"

#include <QtGlobal>

#include <mutex>
#include <vector>

namespace tandrel {

// The address book in memory. Fresh, it holds no contacts and one default container, "iCloud", of
// the CardDAV type, and access has not been asked for; asking grants it.
class MemoryContactStore : public ContactStore {
public:
    struct Entry {
        Contact contact;
        QString container;
        qint64 added = 0; // the order of adding, which settles ties of the names
    };
    // Everything the store holds, as a file keeps it.
    struct Book {
        ContactAuthorization authorization = ContactAuthorization::notDetermined;
        QList<ContactContainer> containers;
        QString defaultContainer;
        std::vector<Entry> entries; // in the store's order
        qint64 added = 0; // entries ever added
    };
    static Book fresh();

    MemoryContactStore()
        : MemoryContactStore(fresh())
    {
    }
    explicit MemoryContactStore(Book book);

    ContactAuthorization authorization() const override;
    bool requestAccess() override;
    std::optional<Contact> contact(const QString& identifier) const override;
    void enumerate(const std::function<void(const Contact&)>& each) const override;
    QList<ContactContainer> containers() const override;
    QString defaultContainer() const override;
    void execute(const ContactSaveRequest& request) override;

protected:
    // Given each book a change makes before the store takes it; throwing refuses the change.
    virtual void keep(const Book& book);

private:
    // Changes the book through `change` and keeps it, or leaves it as it was.
    void change(const std::function<void(Book&)>& change);

    mutable std::mutex m_lock; // guards m_book: jobs may use the store from worker threads
    Book m_book;
};

} // namespace tandrel
