#include "Platform/OpenSSLCleanup.h"

#include <openssl/crypto.h>

namespace tandrel {

void skipOpenSSLCleanupAtExit()
{
    // The first initialisation decides whether the exit handler is registered.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

} // namespace tandrel
