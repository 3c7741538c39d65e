/*
 * Tests the contact stores, one kept in a file and one in memory. Changes are gathered in a
 * ContactSaveRequest and applied by execute, and contacts are read back through enumerate or by
 * identifier. Opening a second FileContactStore on the same folder stands for a restart. Refused
 * requests must throw ContactStoreError and leave both the contacts and the file as they were.
 */
#include "Platform/FileContactStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

class ContactStoreTest : public testing::Test {
protected:
    QString path() const { return folder.filePath(FileContactStore::fileName); }

    // newPerson gives every contact an identifier of its own, so two people with the same name
    // remain separate contacts.
    static Contact person(const QString& given, const QString& family)
    {
        Contact contact = Contact::newPerson();
        contact.givenName = given;
        contact.familyName = family;
        return contact;
    }

    // Puts all contacts into one request, so they are stored together or not at all. Their order
    // in the list is the order of adding, which decides between equal names.
    static void add(ContactStore& store, const QList<Contact>& contacts)
    {
        ContactSaveRequest request;
        for (const Contact& contact : contacts)
            request.add(contact, store.defaultContainer());
        store.execute(request);
    }

    // Keeps the order in which enumerate visits the contacts, so comparing the result also checks
    // the sorting.
    static QStringList names(const ContactStore& store)
    {
        QStringList found;
        store.enumerate([&](const Contact& contact) { found << ContactFormatter::fullName(contact); });
        return found;
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(ContactStoreTest, aFreshBookHasOneSyncedDefaultAccountAndKeepsTheGrantedAccess)
{
    {
        FileContactStore store(folder.path());
        EXPECT_TRUE(names(store).isEmpty());
        const QList<ContactContainer> containers = store.containers();
        // This has to be a fatal check, because the lines below index the first container.
        ASSERT_EQ(containers.size(), 1);
        EXPECT_EQ(containers[0].name, u"iCloud"_s);
        EXPECT_EQ(containers[0].type, ContactContainer::Type::cardDAV);
        EXPECT_EQ(store.defaultContainer(), containers[0].identifier);
        EXPECT_EQ(store.authorization(), ContactAuthorization::notDetermined);
        EXPECT_FALSE(QFile::exists(path())) << "reading writes nothing";

        // Granting access is the first thing that writes the file, so the permission check below
        // has a file to look at.
        EXPECT_TRUE(store.requestAccess());
        EXPECT_EQ(store.authorization(), ContactAuthorization::authorized);
    }
    // These are all the rights of group and others; none of them may remain after masking the
    // file's permissions. The owner's rights are left out of the comparison.
    const auto everyone = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(path()) & everyone, QFileDevice::Permissions()) << "only its owner may read the book";
    const FileContactStore again(folder.path());
    EXPECT_EQ(again.authorization(), ContactAuthorization::authorized);
}

// Zed has no family name, and the empty text sorts first. Hopper follows, and then "ada Lovelace"
// and "Ada King lovelace", whose family and given names are equal once case is ignored. The one
// added first stays ahead, and the middle name plays no part.
TEST_F(ContactStoreTest, listsByFamilyThenGivenNameInAnyCaseThenTheOrderOfAdding)
{
    Contact second = person(u"Ada"_s, u"lovelace"_s);
    second.middleName = u"King"_s;
    {
        FileContactStore store(folder.path());
        add(store, { person(u"Grace"_s, u"Hopper"_s), person(u"ada"_s, u"Lovelace"_s), person(u"Zed"_s, u""_s) });
        // A second request, so the order of adding has to hold across requests as well as within
        // one.
        add(store, { second, person(u"Alan"_s, u"Turing"_s) });
    }
    // Read back from the file, which is what a restart sees.
    const FileContactStore store(folder.path());
    EXPECT_EQ(names(store),
        (QStringList { u"Zed"_s, u"Grace Hopper"_s, u"ada Lovelace"_s, u"Ada King lovelace"_s, u"Alan Turing"_s }));
    // Compares the whole contact, so the middle name and the lower-case family name must survive
    // the file too.
    EXPECT_EQ(store.contact(second.identifier), second);
}

TEST_F(ContactStoreTest, appliesChangesToCopiesAllOrNothing)
{
    MemoryContactStore store;
    const Contact ada = person(u"Ada"_s, u"Lovelace"_s);
    add(store, { ada });

    Contact copy = *store.contact(ada.identifier);
    copy.jobTitle = u"Countess"_s;
    EXPECT_EQ(store.contact(ada.identifier)->jobTitle, u""_s) << "a copy is not the stored contact";

    // Each row appends one change that cannot be made to a request that already holds a valid one.
    const struct {
        const char* name;
        std::function<void(ContactSaveRequest&)> changes;
    } refused[] = {
        { "an added contact already there",
            [&](ContactSaveRequest& request) { request.add(ada, store.defaultContainer()); } },
        { "an account that is not there",
            [&](ContactSaveRequest& request) { request.add(Contact::newPerson(), u"nowhere"_s); } },
        { "an update of a contact not there",
            [&](ContactSaveRequest& request) { request.update(Contact::newPerson()); } },
        { "a delete of a contact not there",
            [&](ContactSaveRequest& request) { request.remove(Contact::newPerson()); } },
    };
    for (const auto& row : refused) {
        ContactSaveRequest request;
        // The valid update goes in first, so a store that applied changes one by one would have
        // altered Ada before it met the bad change.
        request.update(copy);
        row.changes(request);
        EXPECT_THROW(store.execute(request), ContactStoreError) << row.name;
        EXPECT_EQ(store.contact(ada.identifier), ada) << row.name << ": the good change is not made either";
    }

    // The same update goes through on its own, which shows that the added change was what caused
    // the refusals above.
    ContactSaveRequest update;
    update.update(copy);
    store.execute(update);
    EXPECT_EQ(store.contact(ada.identifier), copy);

    ContactSaveRequest removal;
    removal.remove(copy);
    store.execute(removal);
    EXPECT_EQ(store.contact(ada.identifier), std::nullopt);
}

TEST_F(ContactStoreTest, aFileThatDoesNotReadIsNeverWrittenOver)
{
    {
        // The block closes the file, and so flushes it, before the store reads it.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Valid JSON, but contacts is a number instead of a list. The file is refused as a whole:
        // the authorization written beside it is not taken over either, as the checks below expect
        // notDetermined.
        file.write(R"({"authorization": 3, "contacts": 5})");
    }
    // The capture has to surround the constructor, because that is where the file is read and the
    // report is printed.
    testing::internal::CaptureStderr();
    FileContactStore store(folder.path());
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("is not used"), std::string::npos) << report;

    EXPECT_EQ(store.authorization(), ContactAuthorization::notDetermined);
    // Asking for access reports failure through its result, while a save on the same store throws.
    EXPECT_FALSE(store.requestAccess());
    EXPECT_THROW(add(store, { person(u"Ada"_s, u"Lovelace"_s) }), ContactStoreError);
    // The contact from the failed save must not linger in memory either.
    EXPECT_TRUE(names(store).isEmpty());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, since even a rewrite with the same meaning would count as writing
    // over the file.
    EXPECT_EQ(file.readAll(), R"({"authorization": 3, "contacts": 5})");
}

TEST_F(ContactStoreTest, labelsReadAsEnglishWordsAndTheFormatterJoinsTheNames)
{
    // The last row is a label of the user's own: it is not among the constants and comes back
    // unchanged, capital letter included.
    const std::pair<QString, QString> labels[] = {
        { ContactLabel::home, u"home"_s },
        { ContactLabel::work, u"work"_s },
        { ContactLabel::other, u"other"_s },
        { ContactLabel::mobile, u"mobile"_s },
        { ContactLabel::main, u"main"_s },
        { ContactLabel::iPhone, u"iPhone"_s },
        { ContactLabel::homePage, u"home page"_s },
        { u"School"_s, u"School"_s },
    };
    for (const auto& [label, word] : labels)
        EXPECT_EQ(ContactLabel::localized(label), word) << label.toStdString();

    Contact contact = Contact::newPerson();
    EXPECT_EQ(contact.type, ContactType::person);
    // Missing parts leave no stray spaces: no names give an empty text, and a family name alone
    // has no space in front.
    EXPECT_EQ(ContactFormatter::fullName(contact), u""_s);
    contact.familyName = u"Lovelace"_s;
    EXPECT_EQ(ContactFormatter::fullName(contact), u"Lovelace"_s);
    contact.givenName = u"Ada"_s;
    contact.middleName = u"King"_s;
    EXPECT_EQ(ContactFormatter::fullName(contact), u"Ada King Lovelace"_s);
    EXPECT_NE(Contact::newPerson().identifier, contact.identifier);
}
