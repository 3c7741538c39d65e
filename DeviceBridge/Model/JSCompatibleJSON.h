#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QByteArray>
#include <QString>

namespace tandrel {

// Compact JSON text exactly as JavaScript's JSON.stringify writes the same value when the object
// keys were inserted in sorted order: array-index keys first in numeric order, then the others in
// UTF-16 code-unit order, and JavaScript's number text. Action digests hash this text, so one
// differing character breaks a decision.
namespace JSCompatibleJSON {

QString stringify(const JSONValue& value);
// Appends the text of the value to a buffer the caller owns.
void write(const JSONValue& value, QString& text);
// The same text as UTF-8, which is what goes on the wire and into digests.
QByteArray utf8(const JSONValue& value);
void write(const JSONValue& value, QByteArray& utf8);
QString numberToString(double number);

} // namespace JSCompatibleJSON

} // namespace tandrel
