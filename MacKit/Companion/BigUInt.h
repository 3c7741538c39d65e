#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

#include <compare>
#include <optional>
#include <vector>

namespace tandrel {

// A small arbitrary-precision unsigned integer for SRP's 3072-bit arithmetic: schoolbook products,
// long division and square-and-multiply powers. Written for clarity, not speed or constant time;
// it runs a few times per pairing.
class BigUInt {
public:
    using Limb = quint32;

    BigUInt() = default;
    // Least significant limb first; zero limbs on top are dropped.
    explicit BigUInt(std::vector<Limb> limbs);
    explicit BigUInt(quint64 value);
    // Big-endian; leading zero bytes do not change the value, and no bytes is zero.
    static BigUInt fromBytes(QByteArrayView bytes);
    // Whitespace is ignored and an odd count of digits takes a leading 0; nothing when a pair of
    // characters is not a hexadecimal byte.
    static std::optional<BigUInt> fromHex(QStringView text);

    // Never ends in a zero limb, so equal numbers have equal limbs.
    const std::vector<Limb>& limbs() const { return m_limbs; }
    bool isZero() const { return m_limbs.empty(); }

    // Big-endian without leading zeros; zero is the single byte 00.
    QByteArray bytes() const;
    // Zero-filled in front to the length; a longer number is returned whole.
    QByteArray bytes(qsizetype paddedTo) const;

    friend bool operator==(const BigUInt&, const BigUInt&) = default;
    friend std::strong_ordering operator<=>(const BigUInt& a, const BigUInt& b);

    friend BigUInt operator+(const BigUInt& a, const BigUInt& b);
    // Only for a >= b.
    friend BigUInt operator-(const BigUInt& a, const BigUInt& b);
    friend BigUInt operator*(const BigUInt& a, const BigUInt& b);
    friend BigUInt operator%(const BigUInt& a, const BigUInt& b);

    struct Division;
    // b must not be zero.
    static Division divMod(const BigUInt& a, const BigUInt& b);

    // this^exponent mod modulus.
    BigUInt power(const BigUInt& exponent, const BigUInt& modulus) const;

private:
    void trim();

    std::vector<Limb> m_limbs;
};

struct BigUInt::Division {
    BigUInt quotient;
    BigUInt remainder;
};

} // namespace tandrel
