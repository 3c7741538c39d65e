/*
 * Keeps an address book as one value behind one lock and changes it all or nothing. Writes go
 * through change(), which edits a copy, offers it to keep() and only then moves it into place, so
 * an exception from either step leaves the old book standing. Reads take the same lock and hand
 * out copies, except enumerate, which calls back while holding it. Entries stay sorted by
 * precedes, because the constructor and execute both sort.
 */
#include "Platform/MemoryContactStore.h"

#include <QUuid>

#include <algorithm>

namespace tandrel {

namespace {

// Orders by family name, then given name, ignoring case: "adams" and "Adams" tie and fall through.
// std::sort does not keep the order of equals, so the counter from adding settles the last tie.
bool precedes(const MemoryContactStore::Entry& a, const MemoryContactStore::Entry& b)
{
    if (const int family = a.contact.familyName.compare(b.contact.familyName, Qt::CaseInsensitive))
        return family < 0;
    if (const int given = a.contact.givenName.compare(b.contact.givenName, Qt::CaseInsensitive))
        return given < 0;
    return a.added < b.added;
}

std::vector<MemoryContactStore::Entry>::iterator find(MemoryContactStore::Book& book, const QString& identifier)
{
    return std::find_if(book.entries.begin(), book.entries.end(),
        [&](const MemoryContactStore::Entry& entry) { return entry.contact.identifier == identifier; });
}

// Works on the copy that change() made, so throwing halfway through a request is enough to undo
// its earlier steps.
void apply(MemoryContactStore::Book& book, const ContactSaveRequest::Change& change)
{
    using Action = ContactSaveRequest::Action;
    const auto entry = find(book, change.contact.identifier);
    if (change.action == Action::add) {
        if (entry != book.entries.end())
            throw ContactStoreError(QStringLiteral("The contact is in the address book already."));
        const bool known = std::any_of(book.containers.cbegin(), book.containers.cend(),
            [&](const ContactContainer& container) { return container.identifier == change.container; });
        if (!known)
            throw ContactStoreError(QStringLiteral("There is no such account in the address book."));
        // The counter rises before it is stored: the first entry of a fresh book gets 1.
        book.entries.push_back({ change.contact, change.container, ++book.added });
        return;
    }
    if (entry == book.entries.end())
        throw ContactStoreError(QStringLiteral("The contact is no longer in the address book."));
    // An update keeps the entry's container and adding number, yet new names can move it at the
    // next sort.
    if (change.action == Action::update)
        entry->contact = change.contact;
    else
        book.entries.erase(entry);
}

} // namespace

MemoryContactStore::Book MemoryContactStore::fresh()
{
    Book book;
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    book.containers.append({ identifier, QStringLiteral("iCloud"), ContactContainer::Type::cardDAV });
    book.defaultContainer = identifier;
    return book;
}

MemoryContactStore::MemoryContactStore(Book book)
    : m_book(std::move(book))
{
    std::sort(m_book.entries.begin(), m_book.entries.end(), precedes);
}

ContactAuthorization MemoryContactStore::authorization() const
{
    const std::lock_guard lock(m_lock);
    return m_book.authorization;
}

bool MemoryContactStore::requestAccess()
{
    try {
        change([](Book& book) { book.authorization = ContactAuthorization::authorized; });
    } catch (const ContactStoreError&) {
        // A grant that cannot be kept is not given.
    }
    // change() has released the lock by now; reading the state again reports what was really kept.
    return authorization() == ContactAuthorization::authorized;
}

std::optional<Contact> MemoryContactStore::contact(const QString& identifier) const
{
    const std::lock_guard lock(m_lock);
    for (const Entry& entry : m_book.entries) {
        if (entry.contact.identifier == identifier)
            return entry.contact;
    }
    return std::nullopt;
}

// `each` runs under the lock, which is not recursive, so it must not call this store.
void MemoryContactStore::enumerate(const std::function<void(const Contact&)>& each) const
{
    const std::lock_guard lock(m_lock);
    for (const Entry& entry : m_book.entries)
        each(entry.contact);
}

QList<ContactContainer> MemoryContactStore::containers() const
{
    const std::lock_guard lock(m_lock);
    return m_book.containers;
}

QString MemoryContactStore::defaultContainer() const
{
    const std::lock_guard lock(m_lock);
    return m_book.defaultContainer;
}

void MemoryContactStore::execute(const ContactSaveRequest& request)
{
    change([&](Book& book) {
        for (const ContactSaveRequest::Change& each : request.changes())
            apply(book, each);
        std::sort(book.entries.begin(), book.entries.end(), precedes);
    });
}

void MemoryContactStore::keep(const Book&)
{
}

// Both `change` and keep() run under the lock, so neither may call the store's public methods.
void MemoryContactStore::change(const std::function<void(Book&)>& change)
{
    const std::lock_guard lock(m_lock);
    Book next = m_book;
    change(next);
    keep(next);
    m_book = std::move(next);
}

} // namespace tandrel
