/*
 * Turns a caught error into a sentence to show, by rethrowing it and letting the handlers sort it
 * by type. Errors that carry their own wording are passed on as they are, while bridge and
 * transport errors mostly get theirs here from their kind and status. The pairing variant steps in
 * for one range of statuses and hands the rest to the general mapping.
 */
#include "Tandrel/Texts/UserMessage.h"

#include "DeviceBridge/Cloud/HTTPTransport.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/Scripts/ScriptGuard.h"
#include "MacKit/Scripts/ScriptLibrary.h"

namespace tandrel {

namespace {

QString bridgeMessage(const BridgeError& error, const QString& appName)
{
    switch (error.kind()) {
    case BridgeError::Kind::notPaired:
        return QStringLiteral("This Mac isn't connected any more. Connect it again in Settings.");
    case BridgeError::Kind::notSignedIn:
        return QStringLiteral("Sign in first, then try again.");
    case BridgeError::Kind::notAnApprover:
        return appName + QStringLiteral(" couldn't save this change from this Mac. Try again in a minute.");
    case BridgeError::Kind::malformed:
        return appName + QStringLiteral(" sent an answer this version doesn't understand. Update the app, then try again.");
    case BridgeError::Kind::http:
        // The order narrows the statuses: 429 asks for a wait, 500 and up is put down to the
        // service, and what remains, such as 404, shows the error's own detail, or a plain
        // sentence when that is empty.
        if (error.status() == 429)
            return QStringLiteral("Too many tries. Wait a minute, then try again.");
        if (error.status() >= 500)
            return appName + QStringLiteral(" is having trouble right now. Try again in a minute.");
        return error.detail().isEmpty() ? QStringLiteral("That didn't work. Try again.") : error.detail();
    }
    return error.description();
}

} // namespace

QString userMessage(const std::exception_ptr& error, const QString& appName)
{
    try {
        // The pointer must hold an exception, as rethrowing a null one is undefined. Handlers are
        // tried from the top, so std::exception has to stay below the specific types, or it would
        // take those derived from it.
        std::rethrow_exception(error);
    } catch (const ScriptGuard::Refusal& refusal) {
        return refusal.reason();
    } catch (const ExecutorError& failure) {
        return failure.message();
    } catch (const ActionError& failure) {
        return failure.message();
    } catch (const ScriptLibrary::LibraryError& failure) {
        return failure.message();
    } catch (const BridgeError& failure) {
        return bridgeMessage(failure, appName);
    } catch (const TransportError& failure) {
        if (failure.kind() == TransportError::Kind::unreachable) {
            return QStringLiteral("This Mac can't reach ") + appName
                + QStringLiteral(" right now. Check your internet connection, then try again.");
        }
        return QStringLiteral("Something went wrong reaching ") + appName + QStringLiteral(". Try again in a minute.");
    } catch (const std::exception& failure) {
        // An empty what() falls out of the handlers to the general sentence, so the person doesn't
        // get a blank message.
        if (const QString description = QString::fromUtf8(failure.what()); !description.isEmpty())
            return description;
    } catch (...) {
        // Anything else gets the general sentence below.
    }
    return QStringLiteral("Something went wrong. Try again.");
}

QString pairingUserMessage(const std::exception_ptr& error, const QString& appName)
{
    try {
        std::rethrow_exception(error);
    } catch (const BridgeError& failure) {
        // A 404 gets the code sentence here; 429 and 503 fall through to userMessage, as they say
        // nothing about the code.
        if (failure.kind() == BridgeError::Kind::http && failure.status() >= 400 && failure.status() <= 499
            && failure.status() != 429)
            return QStringLiteral("That code didn't work. A code works once and only for 10 minutes. Ask your AI agent for a new one.");
    } catch (...) {
        // Any other failure reads as it would anywhere else.
    }
    return userMessage(error, appName);
}

} // namespace tandrel
