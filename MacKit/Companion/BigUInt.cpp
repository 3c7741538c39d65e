/*
 * Does unsigned arithmetic on numbers of any length, stored as 32-bit limbs with the least
 * significant first. Constructors trim zero limbs off the top, and comparison, zero tests and
 * divMod() depend on that form. Sums, products and partial remainders are worked out in 64 bits,
 * the low half being stored and the high half carried on. power() is built on * and %, and % on
 * divMod(), so a zero modulus is not allowed there either.
 */
#include "MacKit/Companion/BigUInt.h"

#include <algorithm>
#include <bit>
#include <cctype>

namespace tandrel {

namespace {

constexpr int limbBits = 32;
constexpr quint64 base = quint64(1) << limbBits;

} // namespace

BigUInt::BigUInt(std::vector<Limb> limbs)
    : m_limbs(std::move(limbs))
{
    trim();
}

// Splits the value in two: 0x100000005 becomes the limbs 5 and 1, while 7 becomes 7 and 0 and is
// trimmed to 7 alone.
BigUInt::BigUInt(quint64 value)
    : m_limbs { Limb(value), Limb(value >> limbBits) }
{
    trim();
}

void BigUInt::trim()
{
    while (!m_limbs.empty() && m_limbs.back() == 0)
        m_limbs.pop_back();
}

BigUInt BigUInt::fromBytes(QByteArrayView bytes)
{
    // Rounded up to whole limbs. The bytes 01 02 03 04 05 need two: the last four form limb 0 as
    // 0x02030405, and 01, four places from the end, lands in limb 1 with no shift.
    std::vector<Limb> limbs((size_t(bytes.size()) + 3) / 4, 0);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const qsizetype fromEnd = bytes.size() - 1 - i;
        limbs[size_t(fromEnd / 4)] |= Limb(quint8(bytes[i])) << (8 * (fromEnd % 4));
    }
    return BigUInt(std::move(limbs));
}

std::optional<BigUInt> BigUInt::fromHex(QStringView text)
{
    QByteArray digits;
    digits.reserve(text.size() + 1);
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        // The range test comes first because isxdigit() is undefined for values that do not fit an
        // unsigned char. A prefix such as 0x is refused, since x is no digit.
        if (c.unicode() > 0x7F || !std::isxdigit(c.unicode()))
            return std::nullopt;
        digits.append(char(c.unicode()));
    }
    if (digits.size() % 2 != 0)
        digits.prepend('0');
    return fromBytes(QByteArray::fromHex(digits));
}

QByteArray BigUInt::bytes() const
{
    QByteArray out;
    out.reserve(qsizetype(m_limbs.size()) * 4);
    for (auto limb = m_limbs.rbegin(); limb != m_limbs.rend(); ++limb) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char(*limb >> shift));
    }
    qsizetype zeros = 0;
    // Stops before the last byte. For zero there are no limbs, out is empty and the signed limit
    // is -1, so the loop does not run and the return supplies the single 00.
    while (zeros < out.size() - 1 && out[zeros] == '\0')
        ++zeros;
    out.remove(0, zeros);
    return out.isEmpty() ? QByteArray(1, '\0') : out;
}

QByteArray BigUInt::bytes(qsizetype paddedTo) const
{
    // Handled apart because bytes() gives zero one byte, which would be too long for a paddedTo of
    // 0.
    if (isZero())
        return QByteArray(paddedTo, '\0');
    const QByteArray plain = bytes();
    return plain.size() >= paddedTo ? plain : QByteArray(paddedTo - plain.size(), '\0') + plain;
}

std::strong_ordering operator<=>(const BigUInt& a, const BigUInt& b)
{
    // With no zero limb on top, the number with more limbs is the larger. Equal counts are
    // compared from the most significant limb down, hence the reverse iterators.
    if (a.m_limbs.size() != b.m_limbs.size())
        return a.m_limbs.size() <=> b.m_limbs.size();
    return std::lexicographical_compare_three_way(a.m_limbs.rbegin(), a.m_limbs.rend(), b.m_limbs.rbegin(), b.m_limbs.rend());
}

BigUInt operator+(const BigUInt& a, const BigUInt& b)
{
    const size_t m = std::max(a.m_limbs.size(), b.m_limbs.size());
    // One limb more than the longer operand takes the last carry: 0xFFFFFFFF + 1 gives the limbs 0
    // and 1.
    std::vector<BigUInt::Limb> sum(m + 1, 0);
    quint64 carry = 0;
    for (size_t i = 0; i < m; ++i) {
        const quint64 t = quint64(i < a.m_limbs.size() ? a.m_limbs[i] : 0) + (i < b.m_limbs.size() ? b.m_limbs[i] : 0) + carry;
        sum[i] = BigUInt::Limb(t);
        carry = t >> limbBits;
    }
    sum[m] = BigUInt::Limb(carry);
    return BigUInt(std::move(sum));
}

BigUInt operator-(const BigUInt& a, const BigUInt& b)
{
    std::vector<BigUInt::Limb> difference = a.m_limbs;
    qint64 borrow = 0;
    for (size_t i = 0; i < difference.size(); ++i) {
        // Signed, so a negative t shows that a borrow is due. For 0x100000000 - 1, limb 0 gives
        // -1, stored as 0xFFFFFFFF, and the borrow brings limb 1 to 0, which is trimmed.
        const qint64 t = qint64(difference[i]) - (i < b.m_limbs.size() ? b.m_limbs[i] : 0) - borrow;
        difference[i] = BigUInt::Limb(t);
        borrow = t < 0 ? 1 : 0;
    }
    return BigUInt(std::move(difference));
}

BigUInt operator*(const BigUInt& a, const BigUInt& b)
{
    if (a.isZero() || b.isZero())
        return {};
    const size_t n = b.m_limbs.size();
    std::vector<BigUInt::Limb> product(a.m_limbs.size() + n, 0);
    for (size_t i = 0; i < a.m_limbs.size(); ++i) {
        const quint64 ai = a.m_limbs[i];
        quint64 carry = 0;
        for (size_t j = 0; j < n; ++j) {
            // Cannot overflow: the largest product plus two full limbs is exactly 2^64 - 1.
            const quint64 t = ai * b.m_limbs[j] + product[i + j] + carry;
            product[i + j] = BigUInt::Limb(t);
            carry = t >> limbBits;
        }
        // Assigned, not added, because earlier rows reached only as far as i + n - 1.
        product[i + n] = BigUInt::Limb(carry);
    }
    return BigUInt(std::move(product));
}

BigUInt operator%(const BigUInt& a, const BigUInt& b) { return BigUInt::divMod(a, b).remainder; }

// Knuth, The Art of Computer Programming, volume 2, 4.3.1, Algorithm D, on 32-bit digits.
BigUInt::Division BigUInt::divMod(const BigUInt& a, const BigUInt& b)
{
    // Also ensures that a has at least as many limbs as b, so m below cannot wrap around.
    if (a < b)
        return { {}, a };
    const std::vector<Limb>& divisor = b.m_limbs;
    // Algorithm D reads the divisor's top two limbs, so a single limb takes plain short division.
    // r stays below d, which keeps each quotient digit within 32 bits.
    if (divisor.size() == 1) {
        const quint64 d = divisor[0];
        std::vector<Limb> q(a.m_limbs.size(), 0);
        quint64 r = 0;
        for (size_t i = a.m_limbs.size(); i-- > 0;) {
            const quint64 t = (r << limbBits) | a.m_limbs[i];
            q[i] = Limb(t / d);
            r = t % d;
        }
        return { BigUInt(std::move(q)), BigUInt(r) };
    }

    const size_t n = divisor.size();
    const size_t m = a.m_limbs.size() - n;
    // Normalise so the divisor's top bit is set, which bounds qhat's error to 2.
    const int s = std::countl_zero(divisor.back());
    std::vector<Limb> v(n);
    std::vector<Limb> u(m + n + 1);
    // Shifting a 32-bit limb by 32 is undefined, so with s at 0 nothing is taken from the limb
    // below. Shifting both operands alike leaves the quotient unchanged.
    for (size_t i = n; i-- > 0;)
        v[i] = (divisor[i] << s) | (s > 0 && i > 0 ? divisor[i - 1] >> (limbBits - s) : 0);
    u[m + n] = s > 0 ? a.m_limbs[m + n - 1] >> (limbBits - s) : 0;
    for (size_t i = m + n; i-- > 0;)
        u[i] = (a.m_limbs[i] << s) | (s > 0 && i > 0 ? a.m_limbs[i - 1] >> (limbBits - s) : 0);

    std::vector<Limb> q(m + 1, 0);
    const quint64 top = v[n - 1];
    const quint64 next = v[n - 2];
    for (size_t j = m + 1; j-- > 0;) {
        const quint64 numerator = (quint64(u[j + n]) << limbBits) | u[j + n - 1];
        quint64 qhat = numerator / top;
        quint64 rhat = numerator % top;
        // Corrects the estimate with the divisor's second limb. Once rhat reaches base the test
        // can no longer succeed and its shift would overflow, hence the break.
        while (qhat >= base || qhat * next > ((rhat << limbBits) | u[j + n - 2])) {
            --qhat;
            rhat += top;
            if (rhat >= base)
                break;
        }

        qint64 borrow = 0;
        quint64 carry = 0;
        for (size_t i = 0; i < n; ++i) {
            const quint64 p = qhat * v[i] + carry;
            carry = p >> limbBits;
            const qint64 t = qint64(u[i + j]) - qint64(Limb(p)) - borrow;
            u[i + j] = Limb(t);
            borrow = t < 0 ? 1 : 0;
        }
        // A negative result means that the subtraction took one divisor too many.
        const qint64 t = qint64(u[j + n]) - qint64(carry) - borrow;
        u[j + n] = Limb(t);

        if (t < 0) {
            // qhat was one too large: add the divisor back.
            --qhat;
            quint64 sum = 0;
            for (size_t i = 0; i < n; ++i) {
                sum = quint64(u[i + j]) + v[i] + (sum >> limbBits);
                u[i + j] = Limb(sum);
            }
            // The carry out of this limb is dropped on purpose: it cancels the borrow left by the
            // subtraction.
            u[j + n] = Limb(quint64(u[j + n]) + (sum >> limbBits));
        }
        q[j] = Limb(qhat);
    }

    // What is left in the low limbs of u is the remainder, still shifted by s, so it is shifted
    // back.
    std::vector<Limb> r(n);
    for (size_t i = 0; i < n; ++i)
        r[i] = s > 0 ? (u[i] >> s) | (u[i + 1] << (limbBits - s)) : u[i];
    return { BigUInt(std::move(q)), BigUInt(std::move(r)) };
}

BigUInt BigUInt::power(const BigUInt& exponent, const BigUInt& modulus) const
{
    // Reducing 1 gives the right answer of 0 for a modulus of 1, even when the exponent is zero.
    BigUInt result = BigUInt(1) % modulus;
    const BigUInt b = *this % modulus;
    // Reads the exponent from its top bit: each bit squares the result, and a set bit also
    // multiplies by b. For 5, binary 101, the result goes b, b^2, then b^4 * b. Leading zero bits
    // only square 1.
    for (auto limb = exponent.m_limbs.rbegin(); limb != exponent.m_limbs.rend(); ++limb) {
        for (int bit = limbBits - 1; bit >= 0; --bit) {
            result = result * result % modulus;
            if ((*limb >> bit) & 1)
                result = result * b % modulus;
        }
    }
    return result;
}

} // namespace tandrel
