#include "MacBridge/Keychain/PasswordGenerator.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace tandrel::PasswordGenerator {

namespace {

constexpr int usableBytes = 256 - 256 % alphabetSize;
static_assert(alphabetSize == 66 && usableBytes == 198);

} // namespace

RandomBytes systemRandom()
{
    return [](qsizetype count) {
        QByteArray bytes(count, Qt::Uninitialized);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), int(count)) != 1)
            throw std::runtime_error("the system's random source failed");
        return bytes;
    };
}

QString randomPassword(qsizetype length, const RandomBytes& random)
{
    QString password;
    password.reserve(length);
    while (password.size() < length) {
        for (const char byte : random(length - password.size())) {
            const int value = static_cast<unsigned char>(byte);
            if (value < usableBytes && password.size() < length)
                password += QChar(passwordAlphabet[value % alphabetSize]);
        }
    }
    return password;
}

} // namespace tandrel::PasswordGenerator
