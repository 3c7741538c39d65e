#include "Platform/AvahiLocalServices.h"

#include <net/if.h>

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>
#include <condition_variable>
#include <map>
#include <mutex>
#include <tuple>

namespace tandrel {

namespace {

// A client on a poll thread of its own; nothing when there is no daemon to talk to.
class Session {
public:
    Session()
        : m_poll(avahi_threaded_poll_new())
    {
        int error = 0;
        if (m_poll)
            m_client = avahi_client_new(avahi_threaded_poll_get(m_poll), AvahiClientFlags(0), nullptr, nullptr, &error);
    }
    ~Session()
    {
        // The poll thread is stopped first, so no callback runs while the client is freed.
        if (m_poll)
            avahi_threaded_poll_stop(m_poll);
        if (m_client)
            avahi_client_free(m_client);
        if (m_poll)
            avahi_threaded_poll_free(m_poll);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    AvahiClient* client() const { return m_client; }
    // Callbacks run from here on, on the poll thread.
    bool start() { return m_client && avahi_threaded_poll_start(m_poll) == 0; }
    void lock() { avahi_threaded_poll_lock(m_poll); }
    void unlock() { avahi_threaded_poll_unlock(m_poll); }

private:
    AvahiThreadedPoll* m_poll;
    AvahiClient* m_client = nullptr;
};

QMap<QString, QString> txtOf(AvahiStringList* list)
{
    QMap<QString, QString> txt;
    for (AvahiStringList* item = list; item; item = avahi_string_list_get_next(item)) {
        char* key = nullptr;
        char* value = nullptr;
        size_t size = 0;
        if (avahi_string_list_get_pair(item, &key, &value, &size) != 0)
            continue;
        txt.insert(QString::fromUtf8(key), value ? QString::fromUtf8(value, qsizetype(size)) : QString());
        avahi_free(key);
        avahi_free(value);
    }
    return txt;
}

struct Browse {
    using Key = std::tuple<AvahiIfIndex, AvahiProtocol, QString>;
    AvahiClient* client = nullptr;
    std::mutex lock;
    std::map<Key, LocalService> seen;

    static void onResolved(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol protocol,
        AvahiResolverEvent event, const char* name, const char* type, const char* domain, const char*,
        const AvahiAddress*, uint16_t, AvahiStringList* txt, AvahiLookupResultFlags, void* context)
    {
        auto* browse = static_cast<Browse*>(context);
        if (event == AVAHI_RESOLVER_FOUND) {
            std::lock_guard guard(browse->lock);
            browse->seen[{ interface, protocol, QString::fromUtf8(name) }]
                = { QString::fromUtf8(name), QString::fromUtf8(type), QString::fromUtf8(domain), txtOf(txt) };
        }
        avahi_service_resolver_free(resolver);
    }

    static void onBrowsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
        const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* context)
    {
        auto* browse = static_cast<Browse*>(context);
        if (event == AVAHI_BROWSER_NEW) {
            // The TXT record comes with the resolution; one resolver per result.
            avahi_service_resolver_new(browse->client, interface, protocol, name, type, domain, AVAHI_PROTO_UNSPEC,
                AvahiLookupFlags(0), onResolved, browse);
        } else if (event == AVAHI_BROWSER_REMOVE) {
            std::lock_guard guard(browse->lock);
            browse->seen.erase({ interface, protocol, QString::fromUtf8(name) });
        }
    }
};

struct Resolution {
    std::mutex lock;
    std::condition_variable_any done;
    bool finished = false;
    std::optional<LocalServiceAddress> address;

    static void onResolved(AvahiServiceResolver*, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
        const char*, const char*, const char*, const char*, const AvahiAddress* address, uint16_t port, AvahiStringList*,
        AvahiLookupResultFlags, void* context)
    {
        auto* resolution = static_cast<Resolution*>(context);
        std::lock_guard guard(resolution->lock);
        if (resolution->finished)
            return;
        resolution->finished = true;
        if (event == AVAHI_RESOLVER_FOUND && address) {
            char text[AVAHI_ADDRESS_STR_MAX] = {};
            avahi_address_snprint(text, sizeof text, address);
            QString host = QString::fromLatin1(text);
            // A link-local IPv6 address means nothing without the interface it was seen on.
            char interfaceName[IF_NAMESIZE] = {};
            if (address->proto == AVAHI_PROTO_INET6 && host.startsWith(QLatin1String("fe80"), Qt::CaseInsensitive)
                && if_indextoname(unsigned(interface), interfaceName))
                host += QLatin1Char('%') + QString::fromLatin1(interfaceName);
            resolution->address = LocalServiceAddress { host, port };
        }
        resolution->done.notify_all();
    }
};

void sleepUnlessStopped(std::chrono::milliseconds wait, std::stop_token stop)
{
    std::mutex lock;
    std::condition_variable_any never;
    std::unique_lock guard(lock);
    never.wait_for(guard, stop, wait, [] { return false; });
}

} // namespace

std::shared_ptr<LocalServices> LocalServices::platform() { return std::make_shared<AvahiLocalServices>(); }

QList<LocalService> AvahiLocalServices::browse(const QString& type, std::chrono::milliseconds wait, std::stop_token stop) const
{
    Browse browse;
    {
        Session session;
        browse.client = session.client();
        if (!browse.client
            || !avahi_service_browser_new(browse.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.toUtf8().constData(),
                nullptr, AvahiLookupFlags(0), Browse::onBrowsed, &browse)
            || !session.start()) {
            sleepUnlessStopped(wait, stop);
            return {};
        }
        sleepUnlessStopped(wait, stop);
    }
    QList<LocalService> services;
    for (const auto& [key, service] : browse.seen)
        services.append(service);
    return services;
}

std::optional<LocalServiceAddress> AvahiLocalServices::resolve(const LocalService& service, std::chrono::milliseconds wait,
    std::stop_token stop) const
{
    Resolution resolution;
    Session session;
    if (!session.client()
        || !avahi_service_resolver_new(session.client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, service.name.toUtf8().constData(),
            service.type.toUtf8().constData(), service.domain.isEmpty() ? nullptr : service.domain.toUtf8().constData(),
            AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), Resolution::onResolved, &resolution)
        || !session.start())
        return std::nullopt;
    std::unique_lock guard(resolution.lock);
    resolution.done.wait_for(guard, stop, wait, [&] { return resolution.finished; });
    resolution.finished = true;
    return resolution.address;
}

} // namespace tandrel
