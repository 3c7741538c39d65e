/*
 * Keeps password items in one Secret Service collection through libsecret's blocking calls. A
 * public operation takes the process-wide lock, opens the service and the collection afresh,
 * searches by attributes and works on what it found. The helpers expect the lock to be held and do
 * not take it, as the mutex is not recursive. Failures travel as KeychainStatus numbers next to
 * the objects a step produced, and statusOf() turns GLib errors into those numbers.
 */
#include "Platform/SecretServiceKeychain.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

// GLib's headers use "signals" as a member name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace tandrel {

namespace {

// Every item carries all four attributes (an empty access group for none), so a search on them
// matches exactly one item's identity and never an item of another group.
const SecretSchema passwordSchema = {
    "app.tandrel.Password",
    SECRET_SCHEMA_NONE,
    {
        { "class", SECRET_SCHEMA_ATTRIBUTE_STRING },
        { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
        { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
        { "access-group", SECRET_SCHEMA_ATTRIBUTE_STRING },
        { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr
};

constexpr const char* secretContentType = "application/octet-stream";

// Gives back one reference rather than destroying the object, so such a pointer must be filled
// from a call that hands its caller a reference.
template <typename T>
struct GObjectRelease {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectRelease<T>>;

struct HashTableRelease {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableRelease>;

struct ValueRelease {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueRelease>;

// Owns the GError a call may leave behind. GLib wants the error pointer to be null on entry, so
// one slot can serve several calls in a row as long as the code stops at the first error, as
// open() does.
class ErrorSlot {
public:
    ~ErrorSlot() { g_clear_error(&m_error); }
    GError** out() { return &m_error; }
    explicit operator bool() const { return m_error != nullptr; }
    const GError* get() const { return m_error; }

private:
    GError* m_error = nullptr;
};

// Expects a real error, not null. The cancelled case has to precede the general G_IO_ERROR one,
// which would answer notAvailable for it; codes are compared within their domain, as domains reuse
// the same numbers.
std::int32_t statusOf(const GError* error)
{
    if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED)
        return KeychainStatus::userCanceled;
    if (error->domain == SECRET_ERROR) {
        switch (error->code) {
        case SECRET_ERROR_IS_LOCKED:
            return KeychainStatus::interactionNotAllowed;
        case SECRET_ERROR_NO_SUCH_OBJECT:
            return KeychainStatus::itemNotFound;
        case SECRET_ERROR_ALREADY_EXISTS:
            return KeychainStatus::duplicateItem;
        default:
            return KeychainStatus::internalComponent;
        }
    }
    // No bus, no service on it, or the connection went away.
    if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR)
        return KeychainStatus::notAvailable;
    return KeychainStatus::internalComponent;
}

const char* classText(KeychainItemClass itemClass)
{
    return itemClass == KeychainItemClass::internetPassword ? "internet" : "generic";
}

// The table frees its keys and values with g_free, so whatever goes in must be a g_strdup copy,
// even a literal.
AttributesPtr newAttributes()
{
    return AttributesPtr(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
}

void insert(GHashTable* table, const char* name, const QString& value)
{
    g_hash_table_insert(table, g_strdup(name), g_strdup(value.toUtf8().constData()));
}

// An access group that is set but empty gives the same attributes as no group, so the two name one
// item, and list() reports it without a group.
AttributesPtr attributesOf(const KeychainItem& item)
{
    auto attributes = newAttributes();
    g_hash_table_insert(attributes.get(), g_strdup("class"), g_strdup(classText(item.itemClass)));
    insert(attributes.get(), "service", item.service);
    insert(attributes.get(), "account", item.account);
    insert(attributes.get(), "access-group", item.accessGroup.value_or(QString()));
    return attributes;
}

// The explicit length lets a secret hold zero bytes or be empty; nothing relies on a terminator.
ValuePtr valueOf(const QByteArray& secret)
{
    return ValuePtr(secret_value_new(secret.constData(), secret.size(), secretContentType));
}

// An item without the attribute gives a null string, as the lookup answers null and fromUtf8()
// accepts that. The text is copied, so it outlives the table.
QString attribute(GHashTable* attributes, const char* name)
{
    return QString::fromUtf8(static_cast<const char*>(g_hash_table_lookup(attributes, name)));
}

// libsecret's blocking calls each run a private main context; one call at a time keeps the shared
// service proxy simple to reason about, and no caller waits on a keychain for long.
std::mutex& serviceLock()
{
    static std::mutex lock;
    return lock;
}

// Test the status and not the pointers: after a refused unlock both are set although the status is
// a failure.
struct Opened {
    std::int32_t status = KeychainStatus::success;
    GObjectPtr<SecretService> service;
    GObjectPtr<SecretCollection> collection;
};

// Without `unlock`, a locked collection still counts as success, and the caller has to look at the
// lock itself if it matters.
Opened open(const QString& alias, bool unlock)
{
    Opened opened;
    ErrorSlot error;
    opened.service.reset(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.out()));
    if (!opened.service) {
        opened.status = error ? statusOf(error.get()) : KeychainStatus::notAvailable;
        return opened;
    }
    // The shared session connection would end the whole program when the bus goes away.
    g_dbus_connection_set_exit_on_close(g_dbus_proxy_get_connection(G_DBUS_PROXY(opened.service.get())), FALSE);

    opened.collection.reset(secret_collection_for_alias_sync(opened.service.get(),
        alias.toUtf8().constData(), SECRET_COLLECTION_NONE, nullptr, error.out()));
    if (error) {
        opened.status = statusOf(error.get());
        return opened;
    }
    // A null collection without an error means that no collection carries this alias.
    if (!opened.collection) {
        opened.status = KeychainStatus::noSuchKeychain;
        return opened;
    }
    if (unlock && secret_collection_get_locked(opened.collection.get())) {
        // A one-node list on the stack, in the order data, next, previous. It borrows the
        // collection, so it must not be freed.
        GList objects { opened.collection.get(), nullptr, nullptr };
        const gint unlocked = secret_service_unlock_sync(opened.service.get(), &objects, nullptr, nullptr, error.out());
        if (error)
            opened.status = statusOf(error.get());
        else if (unlocked == 0)
            opened.status = KeychainStatus::userCanceled; // the person dismissed the prompt
    }
    return opened;
}

// Keeps the opened collection beside the items because create() needs it when the search came back
// empty. search() leaves `opened` unset; lookUp() fills it in.
struct Found {
    std::int32_t status = KeychainStatus::success;
    Opened opened;
    std::vector<GObjectPtr<SecretItem>> items;
};

// Without SECRET_SEARCH_ALL libsecret would return the first match alone. The schema's name takes
// part in the match too, so items stored under another schema stay out.
Found search(SecretCollection* collection, GHashTable* attributes, SecretSearchFlags flags)
{
    Found found;
    ErrorSlot error;
    GList* list = secret_collection_search_sync(collection, &passwordSchema, attributes,
        SecretSearchFlags(SECRET_SEARCH_ALL | flags), nullptr, error.out());
    if (error) {
        found.status = statusOf(error.get());
        g_list_free_full(list, g_object_unref);
        return found;
    }
    // The list's references pass to the smart pointers, so afterwards the nodes alone are freed;
    // g_list_free_full() would release the items twice.
    for (GList* at = list; at; at = at->next)
        found.items.emplace_back(static_cast<SecretItem*>(at->data));
    g_list_free(list);
    return found;
}

// The collection, unlocked unless told not to, and the items of exactly this identity in it. A name
// holding U+0000 would be cut there on its way to the service and name another item.
Found lookUp(const QString& alias, const KeychainItem& item, SecretSearchFlags flags, bool unlock = true)
{
    if (!item.isNameable())
        return { KeychainStatus::itemNotFound, {}, {} };
    auto opened = open(alias, unlock);
    if (opened.status != KeychainStatus::success)
        return { opened.status, {}, {} };
    // open() reports success for a collection it was told not to unlock, so the silent path checks
    // here, before any search.
    if (!unlock && secret_collection_get_locked(opened.collection.get()))
        return { KeychainStatus::interactionNotAllowed, {}, {} };
    auto found = search(opened.collection.get(), attributesOf(item).get(), flags);
    found.opened = std::move(opened);
    return found;
}

std::int32_t setSecret(SecretItem* item, const QByteArray& secret)
{
    ErrorSlot error;
    const auto value = valueOf(secret);
    if (!secret_item_set_secret_sync(item, value.get(), nullptr, error.out()))
        return error ? statusOf(error.get()) : KeychainStatus::internalComponent;
    return KeychainStatus::success;
}

// An absent label is sent as an empty one, which list() in turn does not copy into its entry.
std::int32_t create(SecretCollection* collection, const KeychainItem& item, const QByteArray& secret,
    const std::optional<QString>& label, SecretItemCreateFlags flags)
{
    ErrorSlot error;
    const auto attributes = attributesOf(item);
    const auto value = valueOf(secret);
    GObjectPtr<SecretItem> created(secret_item_create_sync(collection, &passwordSchema, attributes.get(),
        label.value_or(QString()).toUtf8().constData(), value.get(), flags, nullptr, error.out()));
    if (!created)
        return error ? statusOf(error.get()) : KeychainStatus::internalComponent;
    return KeychainStatus::success;
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(QString collection)
    : m_collection(std::move(collection))
{
}

std::int32_t SecretServiceKeychain::check() const
{
    std::lock_guard guard(serviceLock());
    return open(m_collection, false).status;
}

KeychainRead SecretServiceKeychain::read(const KeychainItem& item) const
{
    return readSecret(item, true);
}

KeychainRead SecretServiceKeychain::silentRead(const KeychainItem& item) const
{
    return readSecret(item, false);
}

// Both reads end up here and differ in `unlock` alone. The search flag fetches the secrets too,
// because secret_item_get_secret() does not ask the service and answers null for one not loaded.
KeychainRead SecretServiceKeychain::readSecret(const KeychainItem& item, bool unlock) const
{
    std::lock_guard guard(serviceLock());
    const auto found = lookUp(m_collection, item, SECRET_SEARCH_LOAD_SECRETS, unlock);
    if (found.status != KeychainStatus::success)
        return { found.status, {} };
    if (found.items.empty())
        return { KeychainStatus::itemNotFound, {} };
    const ValuePtr value(secret_item_get_secret(found.items.front().get()));
    if (!value)
        return { KeychainStatus::interactionNotAllowed, {} }; // still locked: the service gave no secret
    // The array copies the bytes by length, which keeps zero bytes and lets the result outlive
    // `value`, released on return.
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    return { KeychainStatus::success, QByteArray(bytes, qsizetype(length)) };
}

KeychainListing SecretServiceKeychain::list(KeychainItemClass itemClass) const
{
    std::lock_guard guard(serviceLock());
    const auto opened = open(m_collection, true);
    if (opened.status != KeychainStatus::success)
        return { opened.status, {} };
    // Leaving out the other attributes makes the query match items of any service, account and
    // group.
    auto query = newAttributes();
    g_hash_table_insert(query.get(), g_strdup("class"), g_strdup(classText(itemClass)));
    const auto found = search(opened.collection.get(), query.get(), SECRET_SEARCH_NONE);
    if (found.status != KeychainStatus::success)
        return { found.status, {} };

    KeychainListing listing;
    for (const auto& each : found.items) {
        const AttributesPtr attributes(secret_item_get_attributes(each.get()));
        const QString group = attribute(attributes.get(), "access-group");
        KeychainEntry entry { { itemClass, attribute(attributes.get(), "service"),
            attribute(attributes.get(), "account"), group.isEmpty() ? std::nullopt : std::optional(group) } };
        gchar* label = secret_item_get_label(each.get());
        if (label && *label)
            entry.label = QString::fromUtf8(label);
        g_free(label);
        // Zero is taken as no known time and leaves `modified` as it was made; 86400 gives 2
        // January 1970, 00:00 UTC.
        if (const guint64 modified = secret_item_get_modified(each.get()))
            entry.modified = QDateTime::fromSecsSinceEpoch(qint64(modified), Qt::UTC);
        listing.entries.append(entry);
    }
    // Gives a fixed order, whatever the service's. With equal service and account, the entry
    // without a group comes first, since an empty optional is the smallest.
    std::sort(listing.entries.begin(), listing.entries.end(), [](const KeychainEntry& a, const KeychainEntry& b) {
        return std::tie(a.item.service, a.item.account, a.item.accessGroup)
            < std::tie(b.item.service, b.item.account, b.item.accessGroup);
    });
    return listing;
}

std::int32_t SecretServiceKeychain::add(const KeychainItem& item, const QByteArray& secret,
    const std::optional<QString>& label)
{
    // Asked before lookUp(), which would answer itemNotFound for such a name, a puzzling reply to
    // a request to add.
    if (!item.isNameable())
        return KeychainStatus::param;
    // Held from the search to the creation, so that two add() calls in this process cannot both
    // find the item absent.
    std::lock_guard guard(serviceLock());
    const auto found = lookUp(m_collection, item, SECRET_SEARCH_NONE);
    if (found.status != KeychainStatus::success)
        return found.status;
    if (!found.items.empty())
        return KeychainStatus::duplicateItem;
    return create(found.opened.collection.get(), item, secret, label, SECRET_ITEM_CREATE_NONE);
}

// Never creates an item. A name that cannot be stored answers itemNotFound here, through lookUp(),
// where add() and replace() answer param.
std::int32_t SecretServiceKeychain::update(const KeychainItem& item, const QByteArray& secret)
{
    std::lock_guard guard(serviceLock());
    const auto found = lookUp(m_collection, item, SECRET_SEARCH_NONE);
    if (found.status != KeychainStatus::success)
        return found.status;
    if (found.items.empty())
        return KeychainStatus::itemNotFound;
    for (const auto& each : found.items) {
        if (const auto status = setSecret(each.get(), secret); status != KeychainStatus::success)
            return status;
    }
    return KeychainStatus::success;
}

std::int32_t SecretServiceKeychain::replace(const KeychainItem& item, const QByteArray& secret)
{
    if (!item.isNameable())
        return KeychainStatus::param;
    std::lock_guard guard(serviceLock());
    const auto found = lookUp(m_collection, item, SECRET_SEARCH_NONE);
    if (found.status != KeychainStatus::success)
        return found.status;
    // Setting the secret of the existing item is one call the service applies whole or not at all, and
    // it keeps the item's label; the service's own replace covers an item another program added meanwhile.
    if (!found.items.empty())
        return setSecret(found.items.front().get(), secret);
    return create(found.opened.collection.get(), item, secret, std::nullopt, SECRET_ITEM_CREATE_REPLACE);
}

std::int32_t SecretServiceKeychain::remove(const KeychainItem& item)
{
    std::lock_guard guard(serviceLock());
    const auto found = lookUp(m_collection, item, SECRET_SEARCH_NONE);
    if (found.status != KeychainStatus::success)
        return found.status;
    if (found.items.empty())
        return KeychainStatus::itemNotFound;
    // Deletes all the matches, since a copy left behind would be found by the next read.
    for (const auto& each : found.items) {
        ErrorSlot error;
        if (!secret_item_delete_sync(each.get(), nullptr, error.out()))
            return error ? statusOf(error.get()) : KeychainStatus::internalComponent;
    }
    return KeychainStatus::success;
}

} // namespace tandrel
