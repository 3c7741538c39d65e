/*
 * Checks which file names count as secret: case doesn't matter, as in ".Git" and "vault.KDBX", but
 * near matches such as "turkey", "pem" and the public key "id_rsa.pub" don't count.
 */
#include "DeviceBridge/Files/SecretNames.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(SecretNamesTest, TellsSecretNames)
{
    for (const char* name : { ".ssh", ".Git", "id_ed25519", "credentials", ".env", ".env.production", "login.keychain-db",
             "vault.KDBX", "cert.pem", "private.key", "export.1pux" })
        EXPECT_TRUE(isSecretName(QString::fromUtf8(name))) << name;
    for (const char* name : { ".environment", "turkey", "id_rsa.pub", "keychain notes.txt", "pem", "Report.pdf" })
        EXPECT_FALSE(isSecretName(QString::fromUtf8(name))) << name;
}

} // namespace
} // namespace tandrel
