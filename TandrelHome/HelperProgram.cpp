/*
 * Wires the helper's parts together and passes links to its controller. The constructor builds the
 * token store, API client, host, live link, controller and inbox in the order they depend on each
 * other. A link comes in through start or through the inbox, and both lead to take, which answers
 * some kinds itself and hands the rest to the controller. Controller status and link state come
 * back through callbacks as lines on standard error.
 */
#include "TandrelHome/HelperProgram.h"

#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "DeviceBridge/Cloud/KeychainTokenStore.h"
#include "HomeHelperKit/DefaultsHelperSettings.h"
#include "HomeHelperKit/HelperController.h"
#include "HomeHelperKit/HelperNonce.h"
#include "HomeHelperKit/MacAppLink.h"
#include "Platform/LinkInbox.h"
#include "TandrelHome/DesktopHelperHost.h"
#include "TandrelHome/HomeLinkRunner.h"

#include <QDateTime>
#include <QPointer>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

QString statusLine(const HelperController::Status& status)
{
    switch (status.kind) {
    case HelperController::Status::Kind::failed:
        return u"Apple Home: "_s + status.text;
    case HelperController::Status::Kind::notPaired:
        return u"Apple Home: not paired"_s;
    case HelperController::Status::Kind::off:
        return u"Apple Home: off"_s;
    case HelperController::Status::Kind::running:
        return u"Apple Home: on"_s;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind isn't handled.
    return {};
}

QString linkStateLine(DeviceConnection::State state)
{
    switch (state) {
    case DeviceConnection::State::offline:
        return u"Link: offline"_s;
    case DeviceConnection::State::connecting:
        return u"Link: connecting"_s;
    case DeviceConnection::State::online:
        return u"Link: online"_s;
    case DeviceConnection::State::unpaired:
        return u"Link: the service no longer knows this helper; turn “Apple Home” on again in Tandrel."_s;
    }
    return {};
}

} // namespace

void HelperProgram::say(const QString& line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

HelperProgram::HelperProgram(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    const QString identifier = m_environment.info.identifier();
    auto tokens = std::make_shared<KeychainTokenStore>(KeychainTokenStore::deviceToken(m_environment.keychain, identifier));
    const DeviceAPI api(m_environment.serviceURL, m_environment.transport, tokens, m_environment.info.version());
    m_host = std::make_shared<DesktopHelperHost>(
        m_environment.opener, m_environment.program, m_environment.autostartFolder, &HelperProgram::say);
    m_link = std::make_shared<HomeLinkRunner>(api, m_environment.homePath, m_environment.supportFolder,
        [this](DeviceConnection::State state) {
            say(linkStateLine(state));
            // After the link's own turn: the controller stops the link that is telling us.
            if (state == DeviceConnection::State::unpaired)
                QMetaObject::invokeMethod(this, &HelperProgram::pairingLost, Qt::QueuedConnection);
        });
    m_controller = std::make_unique<HelperController>(api, m_host,
        std::make_shared<DefaultsHelperSettings>(m_environment.defaults), m_link, &HelperNonce::make,
        [] { return double(QDateTime::currentMSecsSinceEpoch()); });
    // Declared last in the class, the inbox is destroyed first, so it can't call take once the
    // controller is gone.
    m_inbox = std::make_unique<LinkInbox>(identifier);
    connect(m_inbox.get(), &LinkInbox::received, this, &HelperProgram::take);
}

// Defined here because the header only forward-declares HelperController and LinkInbox, and
// unique_ptr needs the full types to delete them.
HelperProgram::~HelperProgram() = default;

bool HelperProgram::listen()
{
    return m_inbox->listen();
}

void HelperProgram::start(const QUrl& first)
{
    m_controller->observe([](const HelperController::Status& status) { say(statusLine(status)); });
    // self and first are parameters, not captures: they are copied into the coroutine's frame,
    // whereas captures would die with the temporary lambda while the coroutine is still suspended.
    [](QPointer<HelperProgram> self, QUrl first) -> QCoro::Task<void> {
        QCoro::Task<void> launching = self->m_controller->launched();
        co_await std::move(launching);
        // The program may have been destroyed during the await, which leaves self null. Awaiting
        // launched before this means the first link meets a controller that has finished
        // launching.
        if (self && !first.isEmpty())
            self->take(first);
    }(this, first);
}

void HelperProgram::pairingLost()
{
    [](QPointer<HelperProgram> self) -> QCoro::Task<void> {
        QCoro::Task<void> forgetting = self->m_controller->pairingLost();
        co_await std::move(forgetting);
    }(this);
}

void HelperProgram::take(const QUrl& url)
{
    if (url.isEmpty())
        return; // a start without a link: this copy runs already
    const std::optional<HelperLink> link = HelperLink::from(url);
    if (!link) {
        say(u"Ignored a link that isn't one of Tandrel Home's: "_s + url.scheme() + u':');
        return;
    }
    switch (link->kind()) {
    case HelperLink::Kind::start:
        // Nothing of ours opens it, and any program could: Apple Home turns on only through the hand-off.
        say(u"Ignored a start link: Apple Home turns on only from its switch in Tandrel."_s);
        return;
    case HelperLink::Kind::show:
        say(u"Tandrel Home has no window here; it runs in the background."_s);
        return;
    case HelperLink::Kind::hello:
        // Already on: the Mac app switches on without a pair code.
        if (m_controller->status() == HelperController::Status::running()) {
            m_host->open(MacAppLink::running().url());
            return;
        }
        break;
    case HelperLink::Kind::pair:
    case HelperLink::Kind::stop:
        break;
    }
    // The link is copied into the frame, since take's own optional is gone once this coroutine
    // suspends and take returns.
    [](QPointer<HelperProgram> self, HelperLink link) -> QCoro::Task<void> {
        QCoro::Task<void> handling = self->m_controller->handle(link);
        co_await std::move(handling);
    }(this, *link);
}

} // namespace tandrel
