#include "HomeHelperKit/ErrorDescription.h"

#include "DeviceBridge/Cloud/HTTPTransport.h"
#include "DeviceBridge/Cloud/KeychainError.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/ExecutorError.h"

namespace tandrel {

std::optional<QString> errorDescription(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const BridgeError& bridge) {
        return bridge.description();
    } catch (const TransportError& transport) {
        return transport.message();
    } catch (const ExecutorError& executor) {
        return executor.message();
    } catch (const KeychainError& keychain) {
        return keychain.errorDescription();
    } catch (...) {
        // A failure of no kind we know has no description of its own.
    }
    return std::nullopt;
}

} // namespace tandrel
