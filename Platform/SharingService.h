#pragma once

#include <QString>

#include <memory>

namespace tandrel {

// A service of the platform that shares a file, such as sending it by AirDrop: it opens its own
// window and returns; what the person does there is not observed.
class SharingService {
public:
    virtual ~SharingService() = default;

    // Whether the service can take the file now (for AirDrop: AirDrop and Bluetooth are on).
    virtual bool canPerform(const QString& file) const = 0;
    // Opens the service's window for the file and returns at once.
    virtual void perform(const QString& file) = 0;

    // The service that sends by AirDrop, or none where the machine has none, as here.
    static std::shared_ptr<SharingService> airDrop();
};

} // namespace tandrel
