/*
 * Checks the address of a page to be opened and words the texts around it. read() runs its checks
 * in order and throws through refuse() at the first that fails; on success it returns the parsed
 * QUrl with the host as written. The host checks work on that written host, not on QUrl's version.
 * describe() words the request from a host, and json() words the outcome afterwards.
 */
#include "DeviceBridge/Phone/SafariPage.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/PerceivedText.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tandrel::Phone::SafariPage {

const QString capability = u"ios.safari"_s;

namespace {

constexpr WireName<Outcome> names[] {
    { Outcome::opened, u"opened" },
    { Outcome::finishedByPerson, u"finished_by_person" },
};

// Does not return, so each check in read() can take the earlier ones as passed.
[[noreturn]] void refuse(const QString& message)
{
    throw ExecutorError(message, ErrorCode::invalidInput);
}

// The host as the text writes it: the authority after "//" up to the first "/", "?" or "#", after
// any "user@", without a port. QUrl would rewrite it (a number becomes a dotted address, other
// scripts' digits become ACE), which the checks must not see.
struct WrittenAuthority {
    bool hasUser = false;
    QString host;
};

WrittenAuthority writtenAuthority(const QString& text)
{
    const qsizetype start = text.indexOf(u"//"_s);
    if (start < 0)
        return {};
    QString authority = text.mid(start + 2);
    const qsizetype end = authority.indexOf(QRegularExpression(u"[/?#]"_s));
    if (end >= 0)
        authority.truncate(end);
    WrittenAuthority written;
    const qsizetype at = authority.lastIndexOf(u'@');
    written.hasUser = at >= 0;
    // Without an "@" the index is -1, so this takes the whole authority.
    QString host = authority.mid(at + 1);
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close >= 0)
            host.truncate(close + 1);
    } else if (const qsizetype colon = host.lastIndexOf(u':'); colon >= 0) {
        // Only digits, or nothing, after the last colon count as a port. Otherwise the colon stays
        // in the host, and isAddress then reports it as an address.
        const QStringView port = QStringView(host).mid(colon + 1);
        if (std::all_of(port.begin(), port.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            host.truncate(colon);
    }
    // isLocal compares its suffixes with letter case, so it needs the host in lower case.
    written.host = host.toLower();
    return written;
}

bool isHexDigit(char32_t c)
{
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

// A label of number characters of any script, or "0x" and hexadecimal digits.
bool isNumericLabel(const QString& label)
{
    // Full code points are needed because some number characters take two UTF-16 units.
    const QList<uint> characters = label.toUcs4();
    // Skipping two elements is valid, since the label is known to start with "0x".
    if (label.startsWith(u"0x"_s, Qt::CaseInsensitive))
        return std::all_of(characters.begin() + 2, characters.end(), [](uint c) { return isHexDigit(c); });
    return std::all_of(characters.begin(), characters.end(), [](uint c) { return QChar::isNumber(char32_t(c)); });
}

bool isAddress(const QString& host)
{
    if (host.startsWith(u'[') || host.contains(u':'))
        return true;
    const QStringList labels = host.split(u'.', Qt::SkipEmptyParts);
    return std::all_of(labels.begin(), labels.end(), isNumericLabel);
}

bool isLocal(const QString& host)
{
    // A name without a dot counts as local, which covers "router" and also a bare number such as
    // "2130706433".
    if (!host.contains(u'.') || host == u"localhost"_s)
        return true;
    // The leading dot keeps the match to whole labels: "printer.local" matches, "example.thelocal"
    // does not.
    for (const QString& suffix : { u".local"_s, u".localhost"_s, u".internal"_s, u".home.arpa"_s }) {
        if (host.endsWith(suffix))
            return true;
    }
    return false;
}

} // namespace

std::span<const WireName<Outcome>> wireNames(Outcome)
{
    return names;
}

JSONValue json(Outcome outcome)
{
    // Any outcome other than opened gets the second note, so a new one needs its own text here as
    // well as an entry in the names table.
    const QString note = outcome == Outcome::opened
        ? u"The page is open on the device. The user is still on it; you can't see it."_s
        : u"The user finished with the page and closed it. You can't see what they did there; ask them if you need to know."_s;
    return JSONObject { { u"state"_s, toWire(outcome) }, { u"note"_s, note } };
}

Target read(const Args& args)
{
    const JSONObject& raw = args.raw();
    // One extra argument refuses the whole request, even beside a valid "url".
    if (std::any_of(raw.begin(), raw.end(), [](const auto& entry) { return entry.first != u"url"_s; }))
        refuse(u"Only an address can be opened here."_s);
    const QString text = args.string(u"url"_s).value_or(QString()).trimmed();
    if (text.isEmpty())
        refuse(u"\"url\" is required."_s);
    // The limit counts user-perceived characters, not UTF-16 units or bytes.
    if (PerceivedText::count(text) > maxURLLength)
        refuse(u"The address is too long."_s);
    // Strict mode makes a malformed address invalid, where the tolerant mode would try to repair
    // it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.scheme().toLower() != u"https"_s)
        refuse(u"Only https addresses can be opened."_s);
    const WrittenAuthority written = writtenAuthority(text);
    if (written.hasUser || !url.userInfo().isEmpty())
        refuse(u"The address can't carry a user name or password."_s);
    if (written.host.isEmpty())
        refuse(u"The address has no website name."_s);
    // Runs before the address check, so a dotless host such as "[::1]" gets this message rather
    // than the one about IP addresses.
    if (isLocal(written.host))
        refuse(u"Only public websites can be opened, not a device on this network."_s);
    if (isAddress(written.host))
        refuse(u"Only a website's name can be opened, not an IP address."_s);
    return { url, written.host };
}

QString describe(const QString& host)
{
    return u"Open "_s + host
        + u" in Safari here, for you to sign in or pay yourself. Your AI agent sees nothing on that page: not what you "
          "type, your passwords or your card."_s;
}

} // namespace tandrel::Phone::SafariPage
