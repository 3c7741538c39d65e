/*
 * Holds the fixed list of built-in places and converts a place's reach to and from its text form.
 * The two conversions mirror each other, so a reach written by one is read back by the other.
 */
#include "TandrelDesign/Models/TandrelSource.h"

const QList<TandrelSource>& TandrelSource::all()
{
    // Built on the first call and kept until the process ends, so callers may hold the reference.
    // The language makes this first initialisation safe across threads.
    static const QList<TandrelSource> sources{
        {QStringLiteral("mail"), QStringLiteral("Mail"), QStringLiteral("envelope"), Reach::cloud},
        {QStringLiteral("calendar"), QStringLiteral("Calendar"), QStringLiteral("calendar"), Reach::cloud},
        {QStringLiteral("contacts"), QStringLiteral("Contacts"), QStringLiteral("person.crop.circle"), Reach::cloud},
        {QStringLiteral("reminders"), QStringLiteral("Reminders"), QStringLiteral("checklist"), Reach::cloud},
        {QStringLiteral("notes"), QStringLiteral("Notes"), QStringLiteral("note.text"), Reach::cloud},
        {QStringLiteral("drive"), QStringLiteral("iCloud Drive"), QStringLiteral("folder"), Reach::cloud},
        {QStringLiteral("photos"), QStringLiteral("Photos"), QStringLiteral("photo.on.rectangle"), Reach::cloud},
        {QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("house"), Reach::device},
        {QStringLiteral("shortcuts"), QStringLiteral("Shortcuts"), QStringLiteral("bolt"), Reach::device},
        {QStringLiteral("messages"), QStringLiteral("Messages"), QStringLiteral("message"), Reach::device},
        {QStringLiteral("safari"), QStringLiteral("Safari"), QStringLiteral("safari"), Reach::device},
        {QStringLiteral("mac"), QStringLiteral("Mac"), QStringLiteral("laptopcomputer"), Reach::device},
    };
    return sources;
}

QString TandrelSource::toRaw(Reach reach)
{
    // Whatever is not cloud becomes "device", so a third reach would need its own branch here and
    // in reachFromRaw().
    return reach == Reach::cloud ? QStringLiteral("cloud") : QStringLiteral("device");
}

std::optional<TandrelSource::Reach> TandrelSource::reachFromRaw(const QString& raw)
{
    // The match is exact and case-sensitive: "Cloud" or an empty string ends in nullopt.
    if (raw == QLatin1String("cloud"))
        return Reach::cloud;
    if (raw == QLatin1String("device"))
        return Reach::device;
    return std::nullopt;
}
