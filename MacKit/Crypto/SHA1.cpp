/*
 * Computes SHA-1 in one call: digest runs compress over the whole 64-byte blocks in place, then
 * over a padded copy of what is left, and writes out the five state words. compress updates the
 * state it is given, so blocks must be passed in message order. upperHex only formats the result
 * of digest.
 */
#include "MacKit/Crypto/SHA1.h"

#include <array>
#include <cstdint>

namespace tandrel::SHA1 {

namespace {

// bits must be from 1 to 31: at 0 the right shift would be by 32, which is undefined for a 32-bit
// value.
constexpr std::uint32_t rotateLeft(std::uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

void compress(std::array<std::uint32_t, 5>& state, const unsigned char* block)
{
    std::array<std::uint32_t, 80> w {};
    // The words are read big-endian whatever the machine's byte order. Each byte is widened before
    // the shift, so a high byte can't run into the sign bit of an int.
    for (int t = 0; t < 16; ++t)
        w[t] = std::uint32_t(block[4 * t]) << 24 | std::uint32_t(block[4 * t + 1]) << 16
            | std::uint32_t(block[4 * t + 2]) << 8 | std::uint32_t(block[4 * t + 3]);
    for (int t = 16; t < 80; ++t)
        w[t] = rotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    auto [a, b, c, d, e] = state;
    for (int t = 0; t < 80; ++t) {
        std::uint32_t f = 0;
        std::uint32_t k = 0;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const std::uint32_t temp = rotateLeft(a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = temp;
    }
    // The rounds worked on copies, since the block's result is added to the state it started from,
    // wrapping at 32 bits.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

} // namespace

QByteArray digest(QByteArrayView message)
{
    std::array<std::uint32_t, 5> state { 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0 };
    const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
    const qsizetype whole = message.size() / 64 * 64;
    for (qsizetype at = 0; at < whole; at += 64)
        compress(state, bytes + at);

    // The last bytes, a one bit, zeros, and the message length in bits as a 64-bit big-endian number.
    std::array<unsigned char, 128> tail {};
    const qsizetype rest = message.size() - whole;
    std::copy(bytes + whole, bytes + message.size(), tail.begin());
    tail[rest] = 0x80;
    // The one bit takes a byte and the length takes eight, so 55 leftover bytes still fit one
    // block (55 + 1 + 8 = 64), while 56 need a second.
    const qsizetype tailSize = rest < 56 ? 64 : 128;
    const std::uint64_t bits = std::uint64_t(message.size()) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    for (qsizetype at = 0; at < tailSize; at += 64)
        compress(state, tail.data() + at);

    QByteArray out;
    out.reserve(20);
    for (const std::uint32_t word : state)
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char(word >> shift);
    return out;
}

QString upperHex(QByteArrayView message)
{
    return QString::fromLatin1(digest(message).toHex()).toUpper();
}

} // namespace tandrel::SHA1
