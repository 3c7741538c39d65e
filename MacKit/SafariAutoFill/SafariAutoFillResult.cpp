/*
 * Builds the report the agent gets after a Safari sheet was asked for, and converts it to and from
 * JSON. The note is joined from three parts: an opening that depends on whether the sheet was
 * seen, the next step for the kind, and a fixed closing sentence. Reading and writing use the same
 * four keys, so a key changed on one side must change on the other.
 */
#include "MacKit/SafariAutoFill/SafariAutoFillResult.h"

#include "DeviceBridge/Model/JSONRecord.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

QString nextStep(SafariAutoFillKind kind)
{
    // Without a default, a compiler that warns about unhandled enum values can point out a new
    // kind here. A value outside the cases gets an empty string, so the note goes straight from
    // its opening to its closing sentence.
    switch (kind) {
    case SafariAutoFillKind::password:
        return u"The user picks a login and confirms with Touch ID; Safari fills the form. Then ask the user to sign in, or press the sign-in button with mac_run_safari_action after they say so."_s;
    case SafariAutoFillKind::passkey:
        return u"The user confirms with Touch ID (or another device) and the site signs them in."_s;
    case SafariAutoFillKind::card:
        return u"The user picks a card and confirms with Touch ID; Safari fills the card form (it may still ask the user for the security code). Nothing is paid until the user places the order."_s;
    case SafariAutoFillKind::contact:
        return u"The user picks what to fill from their contact card; Safari fills the form."_s;
    case SafariAutoFillKind::applePay:
        return u"Apple Pay is open for the user to confirm with Touch ID; nothing is paid unless they do. Don't open it again on your own; read the page afterwards to see the result."_s;
    }
    return {};
}

} // namespace

SafariAutoFillResult SafariAutoFillResult::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    // Values are matched to fields by position, and three of them are strings, so a swapped pair
    // would still compile.
    return { record.required<QString>(u"what"_s), record.required<QString>(u"host"_s), record.required<bool>(u"sheetSeen"_s),
        record.required<QString>(u"note"_s) };
}

JSONValue SafariAutoFillResult::toJSON() const
{
    return JSONObject { { u"what"_s, what }, { u"host"_s, host }, { u"sheetSeen"_s, sheetSeen }, { u"note"_s, note } };
}

SafariAutoFillResult SafariAutoFillResult::of(SafariAutoFillKind kind, QString host, bool sheetSeen)
{
    const QString sheet = SafariAutoFill::sheetName(kind);
    // Raises only the first letter and keeps the case of the rest, as "abc Def" becomes "Abc Def".
    const QString opening = sheetSeen ? sheet.left(1).toUpper() + sheet.mid(1) + u" is open on the Mac. "_s
                                      : u"Tandrel asked Safari for "_s + sheet + u" but could not see it on screen; ask the user whether it appeared. "_s;
    return { SafariAutoFill::rawValue(kind), std::move(host), sheetSeen,
        opening + nextStep(kind) + u" No password, card number or passkey reaches you or Tandrel."_s };
}

} // namespace tandrel
