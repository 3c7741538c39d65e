/*
 * Finds the text inside archived bytes by looking for a class name, then the next plus sign, then
 * a length and that many bytes of UTF-8. textFromHex turns digit pairs into bytes and hands them
 * to text, which does the scan. Input that does not fit the pattern gives nullopt, and nothing is
 * kept between calls.
 */
#include "MacBridge/Messages/TypedStream.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace tandrel::TypedStream {

namespace {

constexpr std::string_view stringClass = "NSString";
constexpr std::uint8_t lengthFollows = 0x2B; // "+"
constexpr std::uint8_t twoByteLength = 0x81;
constexpr std::uint8_t fourByteLength = 0x82;

// A table, as a body of a few hundred bytes is read a digit at a time.
constexpr std::array<std::int8_t, 128> hexDigits = [] {
    std::array<std::int8_t, 128> digits {};
    digits.fill(-1);
    for (int i = 0; i < 10; ++i)
        digits['0' + i] = std::int8_t(i);
    for (int i = 0; i < 6; ++i) {
        digits['a' + i] = std::int8_t(10 + i);
        digits['A' + i] = std::int8_t(10 + i);
    }
    return digits;
}();

int hexDigit(QChar c)
{
    // A UTF-16 unit can reach 65535, so the size is tested before the table of 128 is indexed.
    const char16_t u = c.unicode();
    return u < hexDigits.size() ? hexDigits[u] : -1;
}

// Least significant byte first.
std::uint64_t littleEndian(std::span<const std::uint8_t> bytes)
{
    std::uint64_t value = 0;
    for (size_t i = bytes.size(); i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace

std::optional<QString> textFromHex(const QString& hex)
{
    if (hex.size() < 2 || hex.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size_t(hex.size() / 2));
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(std::uint8_t(high << 4 | low));
    }
    return text(bytes);
}

std::optional<QString> text(std::span<const std::uint8_t> bytes)
{
    const auto name = std::search(bytes.begin(), bytes.end(), stringClass.begin(), stringClass.end());
    if (name == bytes.end())
        return std::nullopt;
    // The bytes between the class name and the plus sign are skipped unread.
    const auto plus = std::find(name + stringClass.size(), bytes.end(), lengthFollows);
    if (plus == bytes.end() || plus + 1 == bytes.end())
        return std::nullopt;

    // Positions and lengths in 64 bits: a four-byte length near 2^32 must not wrap past the end.
    const std::uint64_t size = bytes.size();
    std::uint64_t at = std::uint64_t(plus - bytes.begin()) + 1;
    const std::uint8_t marker = bytes[at++];
    // A marker other than the two wide ones is itself the length: 0x05 means five bytes. The bytes
    // 81 2C 01 give 0x012C, which is 300.
    std::uint64_t length = marker;
    if (marker == twoByteLength || marker == fourByteLength) {
        const std::uint64_t width = marker == twoByteLength ? 2 : 4;
        if (at + width > size)
            return std::nullopt;
        length = littleEndian(bytes.subspan(at, width));
        at += width;
    }
    // A length of zero gives nullopt, not an empty text.
    if (length == 0 || at + length > size)
        return std::nullopt;
    // Invalid sequences become U+FFFD.
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data() + at), qsizetype(length));
}

} // namespace tandrel::TypedStream
