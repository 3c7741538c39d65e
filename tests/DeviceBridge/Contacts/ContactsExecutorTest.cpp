/*
 * Drives ContactsExecutor against an in-memory address book and checks its answers, descriptions
 * and permission errors. Tests put contacts into the fixture's store with add(), and the executor,
 * which shares that store, reads them back through run() or describe(). Each job is built from a
 * kind and a JSON argument object, and awaitTask waits for the coroutine's result. The fixture
 * grants access before any test body runs, so the permission test builds a store of its own.
 */
#include "DeviceBridge/Contacts/ContactsExecutor.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "Platform/MemoryContactStore.h"
#include "support/Await.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

// An address book that counts the contacts asked for by id.
class CountingContactStore : public MemoryContactStore {
public:
    std::optional<Contact> contact(const QString& identifier) const override
    {
        // Counted before the base class is asked, so a lookup that finds nothing still counts.
        ++lookups;
        return MemoryContactStore::contact(identifier);
    }
    // Mutable because contact() is const.
    mutable std::atomic<int> lookups = 0;
};

class ContactsExecutorTest : public testing::Test {
protected:
    // The members are initialized before this body runs, so the store exists by now.
    ContactsExecutorTest() { store->requestAccess(); }

    static Job job(const JobKind& kind, JSONObject args)
    {
        Job made;
        made.id = u"job-1"_s;
        made.kind = kind;
        made.args = std::move(args);
        return made;
    }

    // The contact keeps the identifier it already had when passed in: a caller may drop the result
    // and go on using its own copy's identifier.
    Contact add(Contact contact)
    {
        ContactSaveRequest request;
        request.add(contact, store->defaultContainer());
        store->execute(request);
        return contact;
    }

    static std::string text(const JSONValue& value) { return JSCompatibleJSON::utf8(value).toStdString(); }

    // Must stay above the executor, whose initializer copies this pointer: members are initialized
    // in the order they are declared.
    std::shared_ptr<CountingContactStore> store = std::make_shared<CountingContactStore>();
    ContactsExecutor executor { store };
};

} // namespace

TEST_F(ContactsExecutorTest, anIdLongerThanAnyTheStoreMakesIsNotLookedUp)
{
    // The limit is inclusive: an id of 300 characters reaches the store once, one of 301 never
    // does, yet both get the same notFound answer.
    const QString longest(300, u'A');
    for (const auto& [id, lookups] : { std::pair { longest, 1 }, std::pair { longest + u'A', 0 } }) {
        // The store serves both rows, so the count starts again for each.
        store->lookups = 0;
        try {
            awaitTask(executor.run(job(JobKind::contactsGet, { { u"id"_s, id } })));
            ADD_FAILURE() << "found a contact";
        } catch (const ExecutorError& error) {
            EXPECT_EQ(error,
                ExecutorError(u"No contact with that id on this device. Search again with contacts_search."_s,
                    ErrorCode::notFound));
        }
        EXPECT_EQ(store->lookups, lookups) << id.size() << " characters";
    }
}

TEST_F(ContactsExecutorTest, describesAJobFromItsArgumentsAndNamesAContactThatIsFound)
{
    Contact ada = Contact::newPerson();
    ada.givenName = u"Ada"_s;
    ada.familyName = u"Lovelace"_s;
    add(ada);
    // Ten characters over what a description shows: 70 go in and the expected text holds 60.
    const QString longQuery = QString(70, u'q');

    // A blank fullName counts as absent, so the name is put together from first and last name. A
    // lastName that is a number is ignored and the organization is used; a title alone gives no
    // name. For an update or a delete the stored name is shown when the id is found, otherwise a
    // general wording that never fails.
    const struct {
        JobKind kind;
        JSONObject args;
        QString text;
    } rows[] = {
        { JobKind::contactsSearch, { { u"query"_s, u"ann"_s } }, u"Look up “ann” in your contacts"_s },
        { JobKind::contactsSearch, { { u"query"_s, longQuery } },
            u"Look up “"_s + QString(60, u'q') + u"” in your contacts"_s },
        { JobKind::contactsSearch, { { u"query"_s, u""_s } }, u"See your contacts"_s },
        { JobKind::contactsGet, { { u"id"_s, ada.identifier } }, u"See a contact's details"_s },
        { JobKind::contactsCreate,
            { { u"fullName"_s, u" \t"_s }, { u"firstName"_s, u"Grace"_s }, { u"lastName"_s, u"Hopper"_s } },
            u"Add the contact “Grace Hopper”"_s },
        { JobKind::contactsCreate, { { u"lastName"_s, 5 }, { u"organization"_s, u"Acme"_s } },
            u"Add the contact “Acme”"_s },
        { JobKind::contactsCreate, { { u"title"_s, u"Boss"_s } }, u"Add the contact"_s },
        { JobKind::contactsUpdate, { { u"id"_s, u"gone"_s }, { u"fullName"_s, u"Ada King"_s } },
            u"Change a contact (“Ada King”)"_s },
        { JobKind::contactsUpdate, { { u"id"_s, ada.identifier }, { u"title"_s, u"Countess"_s } },
            u"Change the contact “Ada Lovelace”"_s },
        { JobKind::contactsDelete, { { u"id"_s, ada.identifier } }, u"Delete the contact “Ada Lovelace”"_s },
        { JobKind::contactsDelete, { { u"id"_s, u"gone"_s } }, u"Delete a contact"_s },
        { JobKind::contactsDelete, {}, u"Delete a contact"_s },
    };
    for (const auto& row : rows)
        EXPECT_EQ(awaitTask(executor.describe(job(row.kind, row.args))), row.text) << row.text.toStdString();
}

TEST_F(ContactsExecutorTest, recordsShowWhatTheArgumentsCannotMake)
{
    Contact company = Contact::newPerson();
    company.type = ContactType::organization;
    company.organizationName = u"Analytical Engines"_s;
    // No year is set, so the record shows two dashes in its place: --04-21.
    company.birthday = ContactDay { std::nullopt, 4, 21 };
    // The search below matches the 35th address although a record lists just the first 30, so
    // matching doesn't stop where the listing does. It also ignores case.
    for (int i = 1; i <= 35; ++i)
        company.emailAddresses.append({ std::nullopt, u"office%1@example.com"_s.arg(i) });
    // The home page is the one reported although it comes second: the label decides, not the
    // order.
    company.urlAddresses = { { ContactLabel::work, u"https://work.example.com"_s },
        { ContactLabel::homePage, u"https://home.example.com"_s } };
    add(company);

    const JSONValue found = awaitTask(executor.run(job(JobKind::contactsSearch, { { u"query"_s, u"OFFICE35@"_s } })));
    const JSONValue* contacts = found.find(u"contacts"_s);
    // Fatal on purpose, since front() on an empty array would be undefined.
    ASSERT_TRUE(contacts && contacts->array() && contacts->array()->size() == 1) << text(found);
    const JSONValue& record = contacts->array()->front();
    EXPECT_EQ(*record.find(u"fullName"_s), JSONValue(u"Analytical Engines"_s));
    EXPECT_EQ(*record.find(u"isOrganization"_s), JSONValue(true));
    EXPECT_EQ(*record.find(u"firstName"_s), JSONValue(jsonNull));
    EXPECT_EQ(*record.find(u"birthday"_s), JSONValue(u"--04-21"_s));
    EXPECT_EQ(*record.find(u"url"_s), JSONValue(u"https://home.example.com"_s));
    const JSONArray& emails = *record.find(u"emails"_s)->array();
    ASSERT_EQ(emails.size(), 30u);
    EXPECT_EQ(text(emails.back()), R"({"type":null,"value":"office30@example.com"})");
}

TEST_F(ContactsExecutorTest, withoutAccessEveryKindAsksForIt)
{
    // Nobody has called requestAccess() on this store.
    ContactsExecutor unauthorized(std::make_shared<MemoryContactStore>());
    EXPECT_FALSE(unauthorized.isAuthorized());
    // Jobs without arguments still get the permission error, so access is judged before any
    // argument.
    for (const JobKind& kind : unauthorized.kinds()) {
        try {
            awaitTask(unauthorized.precheck(job(kind, {})));
            ADD_FAILURE() << kind.rawValue.toStdString() << " passed";
        } catch (const ExecutorError& error) {
            EXPECT_EQ(error.code(), ErrorCode::permissionNeeded);
            EXPECT_EQ(error.message(),
                u"Tandrel doesn't have access to Contacts on this device. The user can allow it in the app (or in Settings, Privacy, Contacts)."_s);
        }
    }
    // The same executor notices the change; it needn't be built again.
    EXPECT_TRUE(awaitTask(unauthorized.requestAccess()));
    EXPECT_TRUE(unauthorized.isAuthorized());
    EXPECT_NO_THROW(awaitTask(unauthorized.precheck(job(JobKind::contactsSearch, {}))));
}
