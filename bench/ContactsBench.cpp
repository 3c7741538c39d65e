// A contacts search over an address book of 10 000, beside a direct loop in the same run that tests
// the same fields of the same contacts with QString::contains ignoring case. Both start from contacts
// already in memory: the executor's store has read its file, and the loop walks the file's contact
// list, parsed once before timing. Target: within 4x, in rounds interleaved with the loop; the
// program exits 1 when it is missed (try a `usleep(50000)` in the executor's search to see it).
//
// What keeps it hard: every search folds every contact's names, organization and addresses afresh
// (nothing is kept between searches), one contact in eight has an accented name that takes the full
// folding path, and both queries run through the whole book, since the total counts every match.
// The answers are compared with the loop's before anything is timed, so neither side can skip work.

#include "DeviceBridge/Contacts/ContactsExecutor.h"
#include "Platform/FileContactStore.h"
#include "bench/Interleaved.h"
#include "tests/support/Await.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <tuple>

namespace {

using namespace tandrel;

constexpr int bookSize = 10'000;
constexpr double target = 4.0;
const QString twoWords = QStringLiteral("ann lee");
const QString phone = QStringLiteral("555-0142");

// An address book of 10 000 people, written to the folder through one store and read back by a
// fresh one, as a restart would.
std::shared_ptr<ContactStore> bookIn(const QString& folder)
{
    const QStringList given { "Ann", "Joanna", "Hannah", "Peter", "Grace", "Alan", "Mary", "Oliver", "Lee", "Sam",
        "Ruth", "Tom", "Kate", "Nina", "Paul", "Eve", "Ivan", "Omar", "Lina", "Ada", "Hugo" };
    const QStringList accented { "José", "Zoë", "Björn", "Łukasz", "Renée", "Çelik", "Ångström", "Dvořák" };
    const QStringList family { "Lee", "Ashlee", "Smith", "Hopper", "Turing", "Lovelace", "Brown", "Leeds", "Young",
        "Khan", "Garcia", "Novak", "Berg", "Okafor", "Tanaka", "Silva", "Moreau" };
    FileContactStore writer(folder);
    writer.requestAccess();
    ContactSaveRequest request;
    for (int i = 0; i < bookSize; ++i) {
        Contact contact = Contact::newPerson();
        contact.givenName = i % 8 == 7 ? accented[i % accented.size()] : given[i % given.size()];
        contact.familyName = family[(i / 3) % family.size()];
        contact.middleName = i % 5 == 0 ? QStringLiteral("Marie") : QString();
        contact.organizationName = i % 4 == 0 ? QStringLiteral("Engines Ltd %1").arg(i % 97) : QString();
        contact.emailAddresses.append({ ContactLabel::work, QStringLiteral("person%1@example.com").arg(i) });
        contact.phoneNumbers.append(
            { ContactLabel::mobile, QStringLiteral("+1 555-%1").arg(i, 4, 10, QLatin1Char('0')) });
        request.add(contact, writer.defaultContainer());
    }
    writer.execute(request);
    return std::make_shared<FileContactStore>(folder);
}

struct Fixture {
    QTemporaryDir folder;
    ContactsExecutor executor { bookIn(folder.path()) };
    // The same file as the direct loop reads it.
    QJsonArray contacts = [this] {
        QFile file(folder.filePath(FileContactStore::fileName));
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("contacts")).toArray();
    }();
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

JSONValue search(const QString& query)
{
    return awaitTask(fixture().executor.run(Job { .id = QStringLiteral("bench"),
        .kind = JobKind::contactsSearch,
        .args = { { QStringLiteral("query"), query } } }));
}

bool contains(const QJsonValue& value, const QString& word)
{
    return value.toString().contains(word, Qt::CaseInsensitive);
}

bool anyValue(const QJsonArray& entries, const QString& word)
{
    for (const QJsonValue& entry : entries) {
        if (contains(entry.toObject().value(QLatin1String("value")), word))
            return true;
    }
    return false;
}

// The loop's answer: how many contacts match, and the first 25 of them.
std::pair<int, QJsonArray> directSearch(const QString& query, bool phoneNumber)
{
    const QStringList words = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int total = 0;
    QJsonArray first;
    for (const QJsonValue& each : fixture().contacts) {
        const QJsonObject contact = each.toObject();
        bool match = true;
        if (phoneNumber) {
            match = anyValue(contact.value(QLatin1String("phoneNumbers")).toArray(), query);
        } else {
            for (const QString& word : words) {
                bool found = false;
                for (const char* key : { "givenName", "familyName", "middleName", "nickname", "organizationName" })
                    found = found || contains(contact.value(QLatin1String(key)), word);
                match = match && (found || anyValue(contact.value(QLatin1String("emailAddresses")).toArray(), word));
            }
        }
        if (match && ++total <= 25)
            first.append(contact);
    }
    return { total, first };
}

// Both sides find the same, and find something, before either is timed.
bool answersAgree()
{
    for (const auto& [query, phoneNumber] : { std::pair { twoWords, false }, std::pair { phone, true } }) {
        const JSONValue ours = search(query);
        const int direct = directSearch(query, phoneNumber).first;
        const double total = ours.find(QStringLiteral("total"))->doubleValue().value_or(-1);
        std::printf("“%s”: %g found, the loop %d\n", qPrintable(query), total, direct);
        if (direct == 0 || total != direct)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!answersAgree()) {
        std::fprintf(stderr, "the search and the loop disagree; nothing was timed\n");
        return 1;
    }
    size_t sink = 0;
    bool met = true;
    for (const auto& [name, query, phoneNumber] : { std::tuple { "contacts search, two words / loop", twoWords, false },
                                                    std::tuple { "contacts search, phone number / loop", phone, true } }) {
        met &= bench::compare({ name, target, 9 },
                              [&, query = query] {
                                  for (int i = 0; i < 3; ++i)
                                      sink += search(query).isObject();
                              },
                              [&, query = query, phoneNumber = phoneNumber] {
                                  for (int i = 0; i < 3; ++i)
                                      sink += size_t(directSearch(query, phoneNumber).first);
                              })
                   .holds;
    }
    std::printf("(%zu)\n", sink % 2);
    return met ? 0 : 1;
}
