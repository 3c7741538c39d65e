#pragma once

#include <QUrl>

namespace tandrel {

// Starting a program when the person logs in: the system's register of login items, one program's
// entry in it.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;

    // The program starts at login.
    virtual bool isRegistered() const = 0;
    // The system waits for the person to allow the entry.
    virtual bool needsApproval() const = 0;
    // Throw when the system did not take the change.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
    // Where the person manages login items.
    virtual QUrl managementPage() const = 0;
};

} // namespace tandrel
