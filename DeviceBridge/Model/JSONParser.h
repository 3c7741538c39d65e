#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <string_view>
#include <vector>

namespace tandrel {

// Strict recursive-descent reader of one JSON text in UTF-8 (RFC 8259, no extensions): what a
// platform decoder refuses, this refuses too, with a DecodingError that names the byte offset.
class JSONParser {
public:
    explicit JSONParser(QByteArrayView utf8);
    // Reads bytes given up to it: when they are their only copy, the pages behind the reading
    // position are handed back to the system as a long string is read.
    explicit JSONParser(QByteArray&& utf8);

    // The one value of the text; anything but white space after it is an error.
    JSONValue parseDocument();

private:
    JSONValue parseValue(int depth);
    JSONValue parseArray(int depth);
    JSONValue parseObject(int depth);
    using SharedTexts = std::array<QString, 64>; // texts read lately, by a hash of their bytes
    QString parseKey();
    QString parseShortString(SharedTexts& shared);
    QString parseString(const unsigned char* plainEnd);
    double parseNumber();
    void expectWord(std::string_view word);
    char32_t readEscape();
    unsigned readHex4();
    void skipWhitespace();
    void widen(const unsigned char* from, const unsigned char* to, char16_t* out);
    void discardBefore(const unsigned char* position);
    [[noreturn]] void fail(const char* reason) const;

    const unsigned char* m_begin;
    const unsigned char* m_position;
    const unsigned char* m_end;

    static constexpr qsizetype maxSharedBytes = 32;
    SharedTexts m_sharedKeys;
    SharedTexts m_sharedValues;
    std::vector<JSONValue> m_elements; // the elements of the arrays being read, innermost last
    std::vector<JSONObject::value_type> m_members; // and the members of the objects

    QByteArray m_owned; // the bytes read, when they were given up to this reader
    bool m_discarding = false;
    const unsigned char* m_kept; // the first byte not handed back
};

} // namespace tandrel
