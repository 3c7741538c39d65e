/*
 * Gives the process one shared switch store behind a mutex. store() hands out a shared pointer, so
 * a caller keeps the store it got even when install() puts another in place. Switches set in the
 * earlier store are not carried over.
 */
#include "MacBridge/Switches/ScriptSwitches.h"

#include "MacBridge/Switches/MemorySwitchStore.h"

#include <mutex>

namespace tandrel {

const QString ScriptSwitches::Key::appControl = QStringLiteral("settings.appControl");
const QString ScriptSwitches::Key::agentScripts = QStringLiteral("settings.agentScripts");
const QString ScriptSwitches::Key::terminal = QStringLiteral("settings.terminal");
const QString ScriptSwitches::Key::keychain = QStringLiteral("settings.keychain");
const QString ScriptSwitches::Key::canApprove = QStringLiteral("settings.canApprove");
const QString ScriptSwitches::Key::agentControlPaused = QStringLiteral("settings.agentControlPaused");

namespace {

struct Holder {
    std::mutex lock;
    std::shared_ptr<SwitchStore> store = std::make_shared<MemorySwitchStore>();
};

Holder& holder()
{
    // Built on first use, which C++ guards against concurrent callers, so store() works without an
    // earlier install().
    static Holder instance;
    return instance;
}

} // namespace

std::shared_ptr<SwitchStore> ScriptSwitches::store()
{
    std::lock_guard lock(holder().lock);
    return holder().store;
}

void ScriptSwitches::install(std::shared_ptr<SwitchStore> store)
{
    std::lock_guard lock(holder().lock);
    holder().store = std::move(store);
}

} // namespace tandrel
