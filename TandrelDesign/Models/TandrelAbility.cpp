/*
 * Turns the scope keys an agent asks for into rows of symbol and text. The two halves are looked
 * up separately: the text by the whole key, the symbol mostly by the part before the first dot.
 * Either look-up has a fallback, so an unknown key still gets a row.
 */
#include "TandrelDesign/Models/TandrelAbility.h"

#include "TandrelDesign/Models/TandrelSource.h"

#include <QCoreApplication>
#include <QHash>

#include <array>

namespace {

struct Description {
    const char* scope;
    const char* text;
};

// QT_TRANSLATE_NOOP leaves the literal as it is, which lets the table be constexpr. The
// translation happens in description(), whose context string must stay the same as this one.
#define TANDREL_SCOPE(scope, text) {scope, QT_TRANSLATE_NOOP("TandrelAbility", text)}
constexpr std::array<Description, 26> descriptions{{
    TANDREL_SCOPE("icloud", "Calendar, Contacts, Mail and everything else Tandrel offers"),
    TANDREL_SCOPE("calendar.read", "Read your calendars"),
    TANDREL_SCOPE("calendar.write", "Create, change and delete calendar events"),
    TANDREL_SCOPE("contacts.read", "Read your contacts"),
    TANDREL_SCOPE("contacts.write", "Create, change and delete contacts"),
    TANDREL_SCOPE("mail.read", "Read your mail"),
    TANDREL_SCOPE("mail.send", "Send mail as you"),
    TANDREL_SCOPE("mail.manage", "Move, flag and delete mail"),
    TANDREL_SCOPE("drive.read", "Read iCloud Drive files"),
    TANDREL_SCOPE("drive.write", "Upload, rename and delete iCloud Drive files"),
    TANDREL_SCOPE("reminders", "Read and change reminders"),
    TANDREL_SCOPE("notes.read", "Read notes"),
    TANDREL_SCOPE("notes.write", "Create, change and delete notes"),
    TANDREL_SCOPE("photos.read", "See your photos and albums"),
    TANDREL_SCOPE("photos.write", "Save, organize and delete photos"),
    TANDREL_SCOPE("findmy", "See your devices’ locations and play a sound"),
    TANDREL_SCOPE("account", "See your iCloud storage, devices and Family Sharing"),
    TANDREL_SCOPE("hidemyemail", "Manage your Hide My Email addresses"),
    TANDREL_SCOPE("media", "Play and control music and the TV app"),
    TANDREL_SCOPE("keychain", "Use passwords on your Mac, each use asks you"),
    TANDREL_SCOPE("messages.read", "Read your recent Messages on your Mac"),
    TANDREL_SCOPE("messages.send", "Send messages from your Mac"),
    TANDREL_SCOPE("airdrop", "AirDrop from your Mac"),
    TANDREL_SCOPE("wallet.read", "Read your purchase log, each read asks you"),
    TANDREL_SCOPE("wallet.write", "Add passes to Apple Wallet, each one asks you"),
    TANDREL_SCOPE("devices", "Use your paired Apple devices, like Home and Shortcuts"),
}};
#undef TANDREL_SCOPE

QString description(const QString& scope)
{
    // Built once, on first use. It holds the untranslated literals, so each call translates afresh
    // and follows a change of the installed translators.
    static const QHash<QString, const char*> byScope = [] {
        QHash<QString, const char*> table;
        for (const Description& entry : descriptions)
            table.insert(QString::fromUtf8(entry.scope), entry.text);
        return table;
    }();
    // A missing key yields a null pointer, and the scope itself is then shown: "calendar.share"
    // would appear just so.
    const char* text = byScope.value(scope);
    return text ? QCoreApplication::translate("TandrelAbility", text) : scope;
}

} // namespace

QList<TandrelAbility> TandrelAbility::list(const QStringList& scopes)
{
    QList<TandrelAbility> abilities;
    abilities.reserve(scopes.size());
    // Repeated scopes give repeated entries; nothing is merged here.
    for (const QString& scope : scopes)
        abilities.append({symbolOf(scope), description(scope)});
    return abilities;
}

// Tries the two whole-key cases, then the fixed table, then the sources, and last the checkmark.
// For example, "wallet.read" has the base "wallet" and gets "wallet.pass" from the table, while
// "calendar.read" has the base "calendar", which the table lacks, so the sources are searched for
// that id.
QString TandrelAbility::symbolOf(const QString& scope)
{
    if (scope == QLatin1String("icloud"))
        return QStringLiteral("icloud");
    if (scope == QLatin1String("devices"))
        return QStringLiteral("ipad.and.iphone");
    // Empty parts are skipped, so ".read" has the base "read". An empty scope or a lone "." leaves
    // no pieces, and the scope then stands in, as first() must not be called on an empty list.
    const QStringList pieces = scope.split(u'.', Qt::SkipEmptyParts);
    const QString base = pieces.isEmpty() ? scope : pieces.first();
    static const QHash<QString, QString> byBase{
        {QStringLiteral("wallet"), QStringLiteral("wallet.pass")},
        {QStringLiteral("findmy"), QStringLiteral("location")},
        {QStringLiteral("account"), QStringLiteral("person.crop.circle")},
        {QStringLiteral("hidemyemail"), QStringLiteral("envelope")},
        {QStringLiteral("media"), QStringLiteral("music.note")},
        {QStringLiteral("keychain"), QStringLiteral("key")},
        {QStringLiteral("airdrop"), QStringLiteral("dot.radiowaves.left.and.right")},
    };
    // The table comes before the sources, so its symbol wins should a source have the same id.
    if (const auto found = byBase.constFind(base); found != byBase.constEnd())
        return *found;
    for (const TandrelSource& source : TandrelSource::all()) {
        if (source.id == base)
            return source.symbol;
    }
    return QStringLiteral("checkmark");
}
