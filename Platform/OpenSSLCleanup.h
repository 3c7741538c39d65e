#pragma once

namespace tandrel {

// Keeps OpenSSL from freeing its global state when the process exits. Qt's network thread may still
// be in a TLS handshake at exit (a request a finished task left in flight), and OpenSSL's exit-time
// cleanup would free what that thread is reading. Call first thing in main, before any TLS use.
void skipOpenSSLCleanupAtExit();

} // namespace tandrel
