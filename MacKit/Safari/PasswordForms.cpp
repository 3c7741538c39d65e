#include "MacKit/Safari/PasswordForms.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/PerceivedText.h"

#include <QSet>
#include <QStringDecoder>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

const QString replacement = u"[password]"_s;

// Letters, marks and digits of any script stay as they are in a form body, judged per code point.
bool keptInForm(char32_t codePoint)
{
    if (codePoint == U'-' || codePoint == U'.' || codePoint == U'_' || codePoint == U'~')
        return true;
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// None when the text holds a lone surrogate, which has no UTF-8 form.
std::optional<QString> percentEncoded(const QString& text)
{
    QString encoded;
    for (qsizetype i = 0; i < text.size();) {
        const QChar unit = text[i];
        qsizetype length = 1;
        char32_t codePoint = unit.unicode();
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, text[i + 1]);
            length = 2;
        } else if (unit.isSurrogate()) {
            return std::nullopt;
        }
        const QString piece = text.mid(i, length);
        if (keptInForm(codePoint)) {
            encoded += piece;
        } else {
            for (const char byte : piece.toUtf8())
                encoded += u'%' + QString::number(quint8(byte), 16).toUpper().rightJustified(2, u'0');
        }
        i += length;
    }
    return encoded;
}

QString jsonEscaped(const QString& text)
{
    const QString quoted = JSCompatibleJSON::stringify(JSONValue(text));
    return quoted.mid(1, quoted.size() - 2);
}

QString htmlEscaped(const QString& text, const QString& apostrophe)
{
    QString escaped;
    for (const QChar unit : text) {
        switch (unit.unicode()) {
        case u'&':
            escaped += u"&amp;"_s;
            break;
        case u'<':
            escaped += u"&lt;"_s;
            break;
        case u'>':
            escaped += u"&gt;"_s;
            break;
        case u'"':
            escaped += u"&quot;"_s;
            break;
        case u'\'':
            escaped += apostrophe;
            break;
        default:
            escaped += unit;
        }
    }
    return escaped;
}

QString numericEntities(const QString& text, int base)
{
    QString entities;
    for (const char32_t codePoint : text.toUcs4())
        entities += (base == 16 ? u"&#x"_s : u"&#"_s) + QString::number(codePoint, base) + u';';
    return entities;
}

// A text in full case folding, with where each folded code unit came from: `from[i]` is the start of
// the original code point whose fold holds unit i, and `starts[i]` says whether unit i begins that
// fold. One more entry closes both lists, so a match can end at the text's end.
struct Folded {
    QString text;
    QList<qsizetype> from;
    QList<bool> starts;

    explicit Folded(const QString& original)
    {
        text.reserve(original.size());
        from.reserve(original.size() + 1);
        starts.reserve(original.size() + 1);
        for (qsizetype i = 0; i < original.size();) {
            const qsizetype length = original[i].isHighSurrogate() && i + 1 < original.size() && original[i + 1].isLowSurrogate() ? 2 : 1;
            const QChar unit = original[i];
            QString folded;
            if (unit.unicode() < 0x80)
                folded = unit.toLower();
            else
                // Upper case first: "ß" becomes "SS" there, so both fold to "ss".
                folded = original.mid(i, length).toUpper().toLower();
            for (qsizetype j = 0; j < folded.size(); ++j) {
                from.append(i);
                starts.append(j == 0);
            }
            text += folded;
            i += length;
        }
        from.append(original.size());
        starts.append(true);
    }
};

} // namespace

std::optional<QString> utf8Text(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString bodyEncoded(const QString& text, const QString& contentType)
{
    if (contentType.contains(u"x-www-form-urlencoded"_s))
        return percentEncoded(text).value_or(text);
    if (contentType.contains(u"json"_s))
        return jsonEscaped(text);
    return text;
}

QStringList passwordForms(const QByteArray& secret)
{
    QStringList forms;
    if (const std::optional<QString> text = utf8Text(secret)) {
        forms << *text;
        if (const std::optional<QString> percent = percentEncoded(*text))
            forms << *percent << QString(*percent).replace(u"%20"_s, u"+"_s);
        forms << jsonEscaped(*text) << htmlEscaped(*text, u"&#39;"_s) << htmlEscaped(*text, u"&#x27;"_s)
              << htmlEscaped(*text, u"&apos;"_s) << numericEntities(*text, 10) << numericEntities(*text, 16);
    }
    forms << QString::fromLatin1(secret.toBase64());

    QStringList kept;
    QSet<QString> seen;
    for (const QString& form : forms) {
        if (PerceivedText::count(form) > 3 && !seen.contains(form)) {
            seen.insert(form);
            kept << form;
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return kept;
}

QString withoutFormIgnoringCase(const QString& text, const QString& form)
{
    const Folded folded(text);
    const QString wanted = Folded(form).text;
    if (wanted.isEmpty())
        return text;
    QString result;
    qsizetype copied = 0;
    qsizetype at = folded.text.indexOf(wanted);
    while (at >= 0) {
        const qsizetype end = at + wanted.size();
        // Half of a folded character is no match: "s" is not "ß".
        if (folded.starts[at] && folded.starts[end]) {
            result += QStringView(text).mid(copied, folded.from[at] - copied);
            result += replacement;
            copied = folded.from[end];
            at = folded.text.indexOf(wanted, end);
        } else {
            at = folded.text.indexOf(wanted, at + 1);
        }
    }
    result += QStringView(text).mid(copied);
    return result;
}

QString withoutForms(const QString& text, const QStringList& forms)
{
    QString cleaned = text;
    for (const QString& form : forms)
        cleaned = withoutFormIgnoringCase(cleaned, form);
    return cleaned;
}

} // namespace tandrel
