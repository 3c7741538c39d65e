/*
 * Builds a send's sentence from three parts: who gets it, a note when a new conversation starts,
 * and the list of what is carried. send() asks attachment() for the last item of that list.
 * Argument texts are shortened to the limits below, except the service name and a recipient handed
 * in by the caller.
 */
#include "DeviceBridge/Wording/MessageWords.h"

#include "DeviceBridge/Model/PerceivedText.h"

#include <QStringList>

namespace tandrel {

namespace {

constexpr qsizetype recipientLimit = 120;
constexpr qsizetype textLimit = 600;
constexpr qsizetype linkLimit = 300;
constexpr qsizetype fileLimit = 120;
constexpr qsizetype photoLimit = 60;
constexpr qsizetype pathLimit = 160;

} // namespace

QString MessageWords::send(const Args& args, const std::optional<QString>& recipient)
{
    const auto to = args.string(QStringLiteral("to"));
    QString who;
    if (recipient)
        who = *recipient;
    else if (to)
        who = PerceivedText::prefix(*to, recipientLimit);
    else
        who = QStringLiteral("a conversation");

    // Only a "to" starts a new conversation, whoever the line names.
    QString note;
    if (to) {
        note = QStringLiteral(" (") + args.string(QStringLiteral("service")).value_or(QStringLiteral("iMessage"))
            + QStringLiteral(", a new conversation)");
    }

    QStringList sent;
    if (const auto text = args.string(QStringLiteral("text")))
        sent << QStringLiteral("“") + PerceivedText::cut(*text, textLimit) + QStringLiteral("”");
    if (const auto link = args.string(QStringLiteral("link")))
        sent << QStringLiteral("the link ") + PerceivedText::prefix(*link, linkLimit);
    if (const auto carried = attachment(args))
        sent << *carried;

    // With to "Ann", text "Hi" and photo "p1", and no service, this gives: Send to Ann (iMessage,
    // a new conversation): “Hi”, the photo p1.
    return QStringLiteral("Send to ") + who + note + QStringLiteral(": ")
        + (sent.isEmpty() ? QStringLiteral("(nothing)") : sent.join(QStringLiteral(", ")));
}

std::optional<QString> MessageWords::attachment(const Args& args)
{
    // The first match wins, in the order file, photo, path, so arguments that name several of them
    // show one. Callers supply their own wording for the empty result.
    if (const auto file = args.string(QStringLiteral("file")))
        return QStringLiteral("the iCloud Drive file “") + PerceivedText::prefix(*file, fileLimit) + QStringLiteral("”");
    if (const auto photo = args.string(QStringLiteral("photo")))
        return QStringLiteral("the photo ") + PerceivedText::prefix(*photo, photoLimit);
    if (const auto path = args.string(QStringLiteral("path")))
        return QStringLiteral("the file “") + PerceivedText::prefix(*path, pathLimit) + QStringLiteral("” on this Mac");
    return std::nullopt;
}

} // namespace tandrel
