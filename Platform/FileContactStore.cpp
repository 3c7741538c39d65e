/*
 * Turns an address book into JSON text and back, and ties both to the in-memory store it extends.
 * Building a store runs load, which gives the file's bytes to readBook and hands the resulting
 * Book to the base class. Saving goes the other way: keep receives a whole Book, writeBook makes
 * the text and DurableFile puts it in place. The reading helpers throw Fault at a value of the
 * wrong kind; load turns that into a reason, and a store holding a reason refuses to save.
 */
#include "Platform/FileContactStore.h"

#include "Platform/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cstdio>

namespace tandrel {

namespace {

using Book = MemoryContactStore::Book;
using Entry = MemoryContactStore::Entry;

// Ends a read from any depth of the helpers, to be caught in load. The message is a sentence's
// tail, since load prints it after a colon and keep puts it in brackets.
class Fault : public std::runtime_error {
public:
    explicit Fault(const QString& reason)
        : std::runtime_error(reason.toStdString())
    {
    }
};

// Absent and null both give an empty string, so a field may be left out. Other kinds are refused:
// "givenName": 5 throws.
QString text(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw Fault(QStringLiteral("“%1” is not text").arg(QLatin1String(name)));
    return value.toString();
}

// An absent field is undefined, not a number, so unlike text this makes the field required.
qint64 number(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isDouble())
        throw Fault(QStringLiteral("“%1” is not a number").arg(QLatin1String(name)));
    return value.toInteger();
}

// A missing list is an empty one, but null is refused here, where text would accept it.
QJsonArray array(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (value.isUndefined())
        return {};
    if (!value.isArray())
        throw Fault(QStringLiteral("“%1” is not a list").arg(QLatin1String(name)));
    return value.toArray();
}

QJsonObject object(const QJsonValue& value, const char* what)
{
    if (!value.isObject())
        throw Fault(QStringLiteral("an entry of “%1” is not an object").arg(QLatin1String(what)));
    return value.toObject();
}

// More lenient than text: anything but a string counts as no label and does not fail the read. An
// empty string stays a label, distinct from none.
std::optional<QString> label(const QJsonObject& object)
{
    const QJsonValue value = object.value(QLatin1String("label"));
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

QJsonValue label(const std::optional<QString>& label)
{
    return label ? QJsonValue(*label) : QJsonValue(QJsonValue::Null);
}

QList<LabeledValue<QString>> texts(const QJsonObject& contact, const char* name)
{
    QList<LabeledValue<QString>> values;
    for (const QJsonValue& each : array(contact, name)) {
        const QJsonObject entry = object(each, name);
        values.append({ label(entry), text(entry, "value") });
    }
    return values;
}

QJsonArray texts(const QList<LabeledValue<QString>>& values)
{
    QJsonArray entries;
    for (const auto& value : values)
        entries.append(
            QJsonObject { { QStringLiteral("label"), label(value.label) }, { QStringLiteral("value"), value.value } });
    return entries;
}

// Fills the contact alone; "container" and "added" sit in the same JSON object, but readBook takes
// them because they belong to the Entry.
Contact readContact(const QJsonObject& json)
{
    Contact contact;
    contact.identifier = text(json, "identifier");
    // As text gives an empty string for a missing or null field, this test covers those too.
    if (contact.identifier.isEmpty())
        throw Fault(QStringLiteral("a contact has no identifier"));
    // Any other text, or no type at all, reads as a person.
    contact.type = text(json, "type") == u"organization" ? ContactType::organization : ContactType::person;
    contact.givenName = text(json, "givenName");
    contact.middleName = text(json, "middleName");
    contact.familyName = text(json, "familyName");
    contact.nickname = text(json, "nickname");
    contact.organizationName = text(json, "organizationName");
    contact.jobTitle = text(json, "jobTitle");
    contact.emailAddresses = texts(json, "emailAddresses");
    contact.phoneNumbers = texts(json, "phoneNumbers");
    contact.urlAddresses = texts(json, "urlAddresses");
    for (const QJsonValue& each : array(json, "postalAddresses")) {
        const QJsonObject entry = object(each, "postalAddresses");
        // The inner braces fill the address by position, so their order must match the address
        // type's own.
        contact.postalAddresses.append({ label(entry),
            { text(entry, "street"), text(entry, "city"), text(entry, "state"), text(entry, "postalCode"),
                text(entry, "country") } });
    }
    // Presence is tested, not kind: "birthday": null counts as present and throws in object().
    if (json.contains(QLatin1String("birthday"))) {
        const QJsonObject day = object(json.value(QLatin1String("birthday")), "birthday");
        ContactDay birthday { std::nullopt, int(number(day, "month")), int(number(day, "day")) };
        if (day.contains(QLatin1String("year")))
            birthday.year = int(number(day, "year"));
        contact.birthday = birthday;
    }
    return contact;
}

// A field added here needs its counterpart in readContact, or in readBook if it belongs to the
// Entry, to survive a reload. Key order here does not matter, as QJsonObject sorts its keys.
QJsonObject writeContact(const Entry& entry)
{
    const Contact& contact = entry.contact;
    QJsonObject json {
        { QStringLiteral("identifier"), contact.identifier },
        { QStringLiteral("container"), entry.container },
        { QStringLiteral("added"), entry.added },
        { QStringLiteral("type"),
            contact.type == ContactType::organization ? QStringLiteral("organization") : QStringLiteral("person") },
        { QStringLiteral("givenName"), contact.givenName },
        { QStringLiteral("middleName"), contact.middleName },
        { QStringLiteral("familyName"), contact.familyName },
        { QStringLiteral("nickname"), contact.nickname },
        { QStringLiteral("organizationName"), contact.organizationName },
        { QStringLiteral("jobTitle"), contact.jobTitle },
        { QStringLiteral("emailAddresses"), texts(contact.emailAddresses) },
        { QStringLiteral("phoneNumbers"), texts(contact.phoneNumbers) },
        { QStringLiteral("urlAddresses"), texts(contact.urlAddresses) },
    };
    QJsonArray postal;
    for (const auto& [name, address] : contact.postalAddresses) {
        postal.append(
            QJsonObject { { QStringLiteral("label"), label(name) }, { QStringLiteral("street"), address.street },
                { QStringLiteral("city"), address.city }, { QStringLiteral("state"), address.state },
                { QStringLiteral("postalCode"), address.postalCode }, { QStringLiteral("country"), address.country } });
    }
    json.insert(QStringLiteral("postalAddresses"), postal);
    // Left out when there is none, as readContact would refuse a null; the year is left out for
    // the same reason.
    if (const auto& birthday = contact.birthday) {
        QJsonObject day { { QStringLiteral("month"), birthday->month }, { QStringLiteral("day"), birthday->day } };
        if (birthday->year)
            day.insert(QStringLiteral("year"), *birthday->year);
        json.insert(QStringLiteral("birthday"), day);
    }
    return json;
}

// All or nothing: one bad entry throws and the book built so far is dropped. At the top level just
// the two numbers are required, so {"authorization": 0, "added": 0} is a book without containers
// or contacts, while {} throws.
Book readBook(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw Fault(QStringLiteral("it is not JSON (%1)").arg(error.errorString()));
    if (!document.isObject())
        throw Fault(QStringLiteral("it is not a JSON object"));
    const QJsonObject json = document.object();
    Book book;
    const qint64 status = number(json, "authorization");
    // Tested before the cast, which checks nothing itself: 3 passes, -1 and 4 are refused.
    if (status < 0 || status > 3)
        throw Fault(QStringLiteral("“authorization” is not 0 to 3"));
    book.authorization = ContactAuthorization(status);
    book.defaultContainer = text(json, "defaultContainer");
    book.added = number(json, "added");
    for (const QJsonValue& each : array(json, "containers")) {
        const QJsonObject entry = object(each, "containers");
        const qint64 type = number(entry, "type");
        if (type < 0 || type > 3)
            throw Fault(QStringLiteral("a container's “type” is not 0 to 3"));
        book.containers.append({ text(entry, "identifier"), text(entry, "name"), ContactContainer::Type(type) });
    }
    for (const QJsonValue& each : array(json, "contacts")) {
        const QJsonObject entry = object(each, "contacts");
        book.entries.push_back({ readContact(entry), text(entry, "container"), number(entry, "added") });
    }
    return book;
}

QByteArray writeBook(const Book& book)
{
    QJsonArray containers;
    for (const ContactContainer& container : book.containers) {
        containers.append(QJsonObject { { QStringLiteral("identifier"), container.identifier },
            { QStringLiteral("name"), container.name }, { QStringLiteral("type"), int(container.type) } });
    }
    QJsonArray contacts;
    for (const Entry& entry : book.entries)
        contacts.append(writeContact(entry));
    const QJsonObject json {
        { QStringLiteral("authorization"), int(book.authorization) },
        { QStringLiteral("defaultContainer"), book.defaultContainer },
        { QStringLiteral("added"), book.added },
        { QStringLiteral("containers"), containers },
        { QStringLiteral("contacts"), contacts },
    };
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

} // namespace

const QString FileContactStore::fileName = QStringLiteral("contacts.json");

// Carries load's results through the delegating constructor, so one read of the file serves both
// the base class, which needs the book, and the members. The reason is absent after a good read
// and also when there was no file.
struct FileContactStore::Loaded {
    QString path;
    Book book;
    std::optional<QString> unreadable;
};

FileContactStore::FileContactStore(const QString& dataFolder)
    : FileContactStore(load(QDir(dataFolder).filePath(fileName)))
{
}

// The base is built before the members, but each move takes a different part of loaded, so the
// path and reason are still intact.
FileContactStore::FileContactStore(Loaded loaded)
    : MemoryContactStore(std::move(loaded.book))
    , m_path(std::move(loaded.path))
    , m_unreadable(std::move(loaded.unreadable))
{
}

FileContactStore::Loaded FileContactStore::load(const QString& path)
{
    QFile file(path);
    // A missing file carries no reason, so the first change may create it. An empty file does
    // exist but is not JSON, so it ends below with a reason.
    if (!file.exists())
        return { path, fresh(), std::nullopt };
    QString reason;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    } else {
        try {
            return { path, readBook(file.readAll()), std::nullopt };
        } catch (const Fault& fault) {
            reason = QString::fromUtf8(fault.what());
        }
    }
    std::fprintf(stderr, "The address book “%s” is not used, and no change is saved: %s.\n", qPrintable(path),
        qPrintable(reason));
    // The reason is what makes keep refuse; without it the next change would replace the unread
    // file with this fresh book.
    return { path, fresh(), reason };
}

// The local static is built once even if several threads make the first call together. Sharing
// matters because a store reads the file when built and saves its whole book: two stores on one
// file would overwrite each other's changes.
std::shared_ptr<ContactStore> FileContactStore::ofThisProcess()
{
    static const std::shared_ptr<ContactStore> store = std::make_shared<FileContactStore>(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tandrel-platform"));
    return store;
}

void FileContactStore::keep(const Book& book)
{
    if (m_unreadable)
        throw ContactStoreError(
            QStringLiteral("The address book could not be read (%1), so it cannot be changed.").arg(*m_unreadable));
    try {
        // The folder may not exist before the first save.
        DurableFile::makeFolder(QFileInfo(m_path).path());
        DurableFile::replace(m_path, writeBook(book));
    } catch (const DurableFile::Error& error) {
        // Translated so that a failed save and the refusal above reach the caller as the same
        // type.
        throw ContactStoreError(QStringLiteral("The address book could not be saved (%1).").arg(error.reason()));
    }
}

} // namespace tandrel
