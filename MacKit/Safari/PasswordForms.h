#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandrel {

// The password as text: its bytes read as UTF-8, none when they are not valid UTF-8. A validating
// decoder: a lenient one would turn a broken byte into U+FFFD and call it text.
std::optional<QString> utf8Text(const QByteArray& bytes);

// The text encoded for a request body of the content type (already lower-case): percent-encoded
// for a form, escaped as inside a JSON string for JSON, unchanged otherwise.
QString bodyEncoded(const QString& text, const QString& contentType);

// The texts under which a password may come back in a web answer, each once, longest first, none of
// 3 characters or fewer.
QStringList passwordForms(const QByteArray& secret);

// The text with every occurrence of each form, taken in order, replaced by "[password]", ignoring
// letter case through full case folding, so that an "ß" of the form also matches "SS".
QString withoutForms(const QString& text, const QStringList& forms);
// The same for one form.
QString withoutFormIgnoringCase(const QString& text, const QString& form);

} // namespace tandrel
