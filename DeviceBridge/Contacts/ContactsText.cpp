/*
 * Words a contacts job as one short line, using only the job's own arguments and never the contact
 * store. describe() picks the sentence by kind, takes a contact's name from name() and cuts long
 * texts through quoted(). ContactsExecutor::describe() starts from this line and may replace it
 * with one that carries the stored name.
 */
#include "DeviceBridge/Contacts/ContactsText.h"

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/Job.h"
#include "DeviceBridge/Model/PerceivedText.h"

#include <QStringList>

#include <algorithm>

namespace tandrel::ContactsText {

namespace {

constexpr qsizetype queryShown = 60;
constexpr qsizetype nameShown = 80;

// An empty text counts as blank too, since all_of holds for an empty range.
bool isBlank(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// The contact's name as the job gives it, untrimmed; empty when it gives none.
QString name(const Args& args)
{
    QStringList parts;
    for (const char* key : { "firstName", "lastName" }) {
        if (const auto part = args.string(QString::fromLatin1(key)))
            parts << *part;
    }
    // The first candidate that isn't blank wins: the whole name, then the joined parts, then the
    // organization. Two empty parts join to a single space, which isBlank() passes over.
    for (const auto& candidate : { args.string(QStringLiteral("fullName")),
             std::optional<QString>(parts.join(QLatin1Char(' '))), args.string(QStringLiteral("organization")) }) {
        if (candidate && !isBlank(*candidate))
            return *candidate;
    }
    return {};
}

QString quoted(const QString& text, qsizetype shown)
{
    return QStringLiteral("“") + PerceivedText::prefix(text, shown) + QStringLiteral("”");
}

} // namespace

std::optional<QString> describe(const Job& job)
{
    const Args args(job);
    if (job.kind == JobKind::contactsSearch) {
        const auto query = args.string(QStringLiteral("query"));
        // An empty query gets the same wording as a missing one, so no empty quotes are shown.
        if (query && !query->isEmpty())
            return QStringLiteral("Look up ") + quoted(*query, queryShown) + QStringLiteral(" in your contacts");
        return QStringLiteral("See your contacts");
    }
    if (job.kind == JobKind::contactsGet)
        return QStringLiteral("See a contact's details");
    if (job.kind == JobKind::contactsCreate) {
        const QString contact = name(args);
        return contact.isEmpty() ? QStringLiteral("Add the contact")
                                 : QStringLiteral("Add the contact ") + quoted(contact, nameShown);
    }
    if (job.kind == JobKind::contactsUpdate) {
        const QString contact = name(args);
        return contact.isEmpty() ? QStringLiteral("Change a contact")
                                 : QStringLiteral("Change a contact (") + quoted(contact, nameShown) + QLatin1Char(')');
    }
    if (job.kind == JobKind::contactsDelete)
        return QStringLiteral("Delete a contact");
    // The caller falls back to its generic wording for this kind.
    return std::nullopt;
}

} // namespace tandrel::ContactsText
