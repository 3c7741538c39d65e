#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QByteArrayView>

namespace tandrel {

// Strict recursive-descent reader of one JSON text in UTF-8 (RFC 8259, no extensions): what a
// platform decoder refuses, this refuses too, with a DecodingError that names the byte offset.
class JSONParser {
public:
    explicit JSONParser(QByteArrayView utf8);

    // The one value of the text; anything but white space after it is an error.
    JSONValue parseDocument();

private:
    JSONValue parseValue(int depth);
    JSONValue parseArray(int depth);
    JSONValue parseObject(int depth);
    QString parseString();
    double parseNumber();
    void expectWord(const char* word);
    char32_t readEscape();
    unsigned readHex4();
    void skipWhitespace();
    [[noreturn]] void fail(const char* reason) const;

    const unsigned char* m_begin;
    const unsigned char* m_position;
    const unsigned char* m_end;
};

} // namespace tandrel
