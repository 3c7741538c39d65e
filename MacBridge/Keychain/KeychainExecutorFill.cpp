// Filling a saved password into the sign-in form of the Safari tab the person approved.
#include "DeviceBridge/Model/ExecutorError.h"
#include "MacBridge/Framework/ActionLogger.h"
#include "MacBridge/Framework/AgentJobs.h"
#include "MacBridge/Keychain/KeychainExecutor.h"
#include "MacBridge/Keychain/KeychainStore.h"
#include "MacBridge/Keychain/KeychainTexts.h"
#include "MacKit/Safari/SafariSigningIn.h"

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

using KeychainTexts::failure;
using KeychainTexts::quoted;

// An executor error as it is; anything else as one with its sentence.
ExecutorError asExecutorError(std::exception_ptr error)
{
    // Rethrowing is how the type of a stored exception is recovered. An ExecutorError comes back
    // unchanged, and another std::exception becomes a failure carrying its message. Anything not
    // derived from std::exception matches neither handler and leaves this function as it is.
    try {
        std::rethrow_exception(error);
    } catch (const ExecutorError& executorError) {
        return executorError;
    } catch (const std::exception& other) {
        return failure(AgentJobs::messageOf(other));
    }
}

} // namespace

// Takes its arguments by value, so the coroutine's own copy outlives every suspension. The item
// and its domain are settled before Safari is asked anything, and no password is read here.
QCoro::Task<KeychainExecutor::FillTarget> KeychainExecutor::fillTarget(Args args)
{
    if (!m_parts.safari)
        throw failure(u"This Mac can't fill Safari sign-ins yet. Update the Tandrel app."_s);
    const KeychainItemID item = this->item(args);
    const std::optional<QString> domain = item.domain();
    if (!domain)
        throw failure(quoted(item.service) + u" isn't a website, so its password can't be filled into a page. Save it with the website name to use it."_s);

    SafariSigningIn::Tab tab;
    const std::optional<qint64> window = args.integer(u"window"_s);
    const std::optional<qint64> position = args.integer(u"tab"_s);
    // An explicit tab needs both numbers; with only one of them, or neither, the front tab is
    // taken. In that case a second call may find another tab than the first did, which fill()
    // catches by comparing the two results.
    if (window && position) {
        tab = SafariSigningIn::Tab { *window, *position };
    } else {
        std::exception_ptr error;
        try {
            QCoro::Task<SafariSigningIn::Tab> finding = m_parts.safari->frontTab();
            tab = co_await std::move(finding);
        } catch (...) {
            error = std::current_exception();
        }
        if (error)
            throw asExecutorError(error);
    }
    QString url;
    std::exception_ptr error;
    try {
        QCoro::Task<QString> reading = m_parts.safari->tabURL(tab.window, tab.tab);
        url = co_await std::move(reading);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        throw asExecutorError(error);
    if (const std::optional<QString> refused = m_parts.safari->refusal(url))
        throw failure(*refused);
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.scheme().toLower() != u"https" || parsed.host().isEmpty())
        throw failure(u"Tandrel fills passwords only on https pages. Open the site's https sign-in page in Safari first."_s);
    const QString host = parsed.host().toLower();
    if (host != *domain && host != u"www."_s + *domain)
        throw failure(u"This password belongs to "_s + *domain + u", and that tab shows "_s + host
            + u", so nothing will be filled. Open "_s + *domain + u"'s sign-in page in Safari first."_s);
    // Refused before the person is asked; the fill asks again when it runs.
    if (const std::optional<QString> refused = m_parts.safari->fillRefusal({ *domain, u"www."_s + *domain }))
        throw failure(*refused);
    co_return FillTarget { tab.window, tab.tab, host };
}

QCoro::Task<JSONValue> KeychainExecutor::fill(Args args, QString jobId)
{
    // An item without a domain is refused here as well as in fillTarget(), because the domain is
    // dereferenced below to build the list of hosts.
    const KeychainItemID item = this->item(args);
    const std::optional<QString> domain = item.domain();
    if (!m_parts.safari || !domain)
        throw failure(u"That password can't be filled into a page."_s);
    std::optional<FillTarget> pinned;
    {
        // The pin is copied out and the lock released at the end of this block. It must not be
        // held across the co_await below: the coroutine may resume on another thread, and a
        // std::mutex has to be unlocked by the thread that locked it.
        const std::lock_guard guard(m_lock);
        if (const auto found = m_fillTargets.find(jobId); found != m_fillTargets.end())
            pinned = found->second;
    }
    QCoro::Task<FillTarget> resolving = fillTarget(args);
    const FillTarget current = co_await std::move(resolving);
    if (!pinned || current != *pinned)
        throw failure(u"That tab changed since you approved, so nothing was filled. Ask again."_s);

    // The password is read only once the tab has matched its pin, so a refused fill never touches
    // the stored secret.
    const QByteArray secret = m_parts.store->secret(item);
    SafariSignInFill filled;
    std::exception_ptr error;
    try {
        // The permitted hosts go along with the tab numbers, since the tab can load another page
        // after the check above.
        QCoro::Task<SafariSignInFill> filling = m_parts.safari->fillSignIn(pinned->window, pinned->tab,
            QStringList { *domain, u"www."_s + *domain }, item.account, secret);
        filled = co_await std::move(filling);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        throw asExecutorError(error);

    // Reached only when the fill did not throw. The entry names the service, the account and the
    // host, never the password.
    QCoro::Task<void> logging = m_parts.log->log(u"Filled the keychain password for "_s + quoted(item.service) + u" ("_s
        + item.account + u") into "_s + filled.host + u" in Safari"_s);
    co_await std::move(logging);
    const QString note = filled.filledPassword
        ? u"Filled on the user's Mac; the password is not in this answer. Nothing was submitted: the user presses Sign In, or asks you to click it with mac_run_safari_action. No agent script runs on that tab until it loads another page."_s
        : u"Only the account name was filled (this page asks for the password on its next step). Ask the user to continue, then fill again on the next page."_s;
    co_return JSONValue(JSONObject { { u"filled"_s, filled.filledPassword }, { u"account_filled"_s, filled.filledAccount },
        { u"site"_s, filled.host }, { u"window"_s, pinned->window }, { u"tab"_s, pinned->tab }, { u"note"_s, note } });
}

// Erasing an id that has no pin does nothing, so this can be called for any job, and more than
// once.
void KeychainExecutor::unpin(const QString& jobId)
{
    const std::lock_guard guard(m_lock);
    m_fillTargets.erase(jobId);
}

} // namespace tandrel
