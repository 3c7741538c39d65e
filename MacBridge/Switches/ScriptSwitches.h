#pragma once

#include "MacBridge/Switches/SwitchStore.h"

#include <QString>

#include <memory>

namespace tandrel {

// The one switch store of the process and the keys of the person's switches. A store
// in memory until the app installs the signed keychain store at start-up.
class ScriptSwitches {
public:
    struct Key {
        static const QString appControl; // "settings.appControl": app control, Safari included
        static const QString agentScripts; // "settings.agentScripts": scripts the AI agent writes
        static const QString terminal; // "settings.terminal": Terminal commands and shell commands in scripts
        static const QString keychain; // "settings.keychain"
        static const QString canApprove; // "settings.canApprove": this Mac may approve actions
        static const QString agentControlPaused; // "settings.agentControlPaused"
    };

    // The current store, copied out under the holder's lock.
    static std::shared_ptr<SwitchStore> store();
    static void install(std::shared_ptr<SwitchStore> store);
};

} // namespace tandrel
