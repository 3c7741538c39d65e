/*
 * Runs the device program from end to end against an address book kept as a JSON file, sending it
 * contacts jobs over a service link and comparing its answers with exact expected text. The
 * fixture prepares the data folder; each test may write a book there, then starts the program,
 * waits for its hello and sends jobs. Helpers reduce the answers to strings, either the whole
 * outcome for refusals and complete records, or one contact or a short search summary where only
 * part matters. The program keeps its book for the length of a test, so later jobs see what
 * earlier ones created, changed or deleted.
 */
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/JobKind.h"
#include "HeadlessHarness.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The tests compare whole answers, so the wording here must match the program's character for
// character.
const QString offText = "Contacts is turned off in the Tandrel app on this device. Only the user can turn it on there.";
const QString notFoundText = "No contact with that id on this device. Search again with contacts_search.";

// The device program with its address book in the platform data folder under its home, paired and
// linked to the service.
class ContactsEndToEndTest : public HeadlessHarness {
protected:
    // The base harness is constructed before this class's members, so its home folder can already
    // be used for the path here, and its service for the link below.
    ContactsEndToEndTest()
        : data(home.filePath(".local/share/tandrel-platform"))
    {
        // The folder has to exist before a test writes a book into it, which happens before the
        // program runs. Missing parent folders are created too.
        QDir().mkpath(data);
        serveDevice();
    }

    // The extra arguments follow the pairing ones. Passing --on contacts turns the feature on; an
    // empty list leaves it off. A test that needs its own book must write it before this call.
    void startLinked(QStringList arguments)
    {
        start(QStringList { "--pair", "ABCD-2345", "--name", "Studio" } + arguments);
    }

    // An address book for the program to find when it starts.
    void writeBook(const QByteArray& json) { writeFile(data + "/contacts.json", json); }

    static JSONValue json(const char* text) { return JSONValue::parse(QByteArray(text)); }
    // The text must be a JSON object, since the result of object() is dereferenced unchecked. The
    // object is copied out before the temporary value that holds it is destroyed.
    static JSONObject args(const char* text) { return *json(text).object(); }

    // Sends a job the service marks to run unasked and gives what the device answered.
    std::optional<JSONValue> send(const JobKind& kind, JSONObject arguments)
    {
        // The counter is raised before use, so a test's jobs are named job-1, job-2 and so on, and
        // no two jobs of one test share an id.
        return link.ask(QStringLiteral("job-%1").arg(++jobs), kind.rawValue, std::move(arguments), true);
    }
    // Gives the answer in the string form that failure(), success() and refused() also produce, so
    // a mismatch shows both texts in full.
    std::string ask(const JobKind& kind, JSONObject arguments) { return outcome(send(kind, std::move(arguments))); }
    std::string ask(const JobKind& kind, const char* json) { return ask(kind, args(json)); }

    // The result of a job that succeeded; null, with the answer in the test's report, otherwise.
    JSONValue result(const JobKind& kind, JSONObject arguments)
    {
        const auto answer = send(kind, std::move(arguments));
        // With no answer at all there is nothing to index, so the value stays empty and the check
        // below reports it.
        const auto value = answer ? (*answer)["result"] : std::nullopt;
        // Having a result is not enough; "ok" must be true as well. The check does not end the
        // test, so a caller goes on with whatever is returned, and the program's error output is
        // printed beside the answer.
        EXPECT_TRUE(value && (*answer)["ok"] == JSONValue(true)) << outcome(answer) << "\n" << errors.constData();
        return value.value_or(jsonNull);
    }
    // The one contact of a result.
    JSONValue contact(const JobKind& kind, JSONObject arguments)
    {
        const JSONValue answer = result(kind, std::move(arguments));
        const JSONValue* contacts = answer.find("contacts");
        if (!contacts || !contacts->array() || contacts->array()->size() != 1) {
            // An ASSERT cannot be used here because it returns without a value, so the failure is
            // recorded and null is handed back. A result with no contacts or with several ends up
            // here too.
            ADD_FAILURE() << JSCompatibleJSON::utf8(answer).toStdString();
            return jsonNull;
        }
        return contacts->array()->front();
    }
    // The "fullName" of each contact a search found, and the total.
    std::string found(JSONObject arguments)
    {
        // A search that gives two of six matches becomes "2 of 6 (truncated): Member Ac, Member
        // Bc". The first number counts the names returned, the second is the total the program
        // reports.
        const JSONValue answer = result(JobKind::contactsSearch, std::move(arguments));
        const JSONValue* contacts = answer.find("contacts");
        // Without a list the raw JSON is returned, so the caller's comparison fails and displays
        // what came back instead.
        if (!contacts || !contacts->array())
            return JSCompatibleJSON::utf8(answer).toStdString();
        QStringList names;
        for (const JSONValue& each : *contacts->array())
            names << *each.find("fullName")->string();
        // The total is a double, which QString writes without a decimal part when it is whole, so
        // 62 stays "62". The names are added after the markers are filled, so nothing in a name
        // can be taken for a marker.
        return QStringLiteral("%1 of %2%3: ")
                   .arg(names.size())
                   .arg(*answer.find("total")->doubleValue())
                   .arg(*answer.find("truncated") == JSONValue(true) ? " (truncated)" : "")
                   .toStdString()
            + names.join(", ").toStdString();
    }

    // Strings keep their quotes in this form and a missing value reads null, so the text "null"
    // and a JSON null cannot be confused. Expected literals that hold objects must list their keys
    // in the order the serializer writes them.
    static std::string text(const JSONValue& value) { return JSCompatibleJSON::utf8(value).toStdString(); }
    // For arguments that are wrong in themselves. Other refusals carry their own codes: "blocked"
    // for the gate, "not_found" for an unknown id or account, "not_allowed" for an account that
    // can't be changed.
    static std::string refused(const QString& message) { return failure(message, "invalid_input"); }

    QString data;
    JobLink link { service };
    int jobs = 0;
};

} // namespace

TEST_F(ContactsEndToEndTest, WithContactsOffEveryKindIsRefusedByTheGate)
{
    startLinked({});
    // A fatal check, because without a greeting no later job could be answered; the capabilities
    // are read only after it.
    ASSERT_TRUE(link.hello()) << errors.constData();
    EXPECT_FALSE(link.capabilities().contains("contacts"));
    // The arguments are well formed, so the refusal can't be blamed on them. No contact "x" exists
    // either, so getting "blocked" rather than "not_found" shows that the gate answers before the
    // address book is consulted.
    const std::pair<JobKind, const char*> kinds[] = {
        { JobKind::contactsSearch, "{}" },
        { JobKind::contactsGet, R"({"id":"x"})" },
        { JobKind::contactsCreate, R"({"firstName":"Ada"})" },
        { JobKind::contactsUpdate, R"({"id":"x","firstName":"Ada"})" },
        { JobKind::contactsDelete, R"({"id":"x"})" },
    };
    for (const auto& [kind, arguments] : kinds)
        EXPECT_EQ(ask(kind, arguments), failure(offText, "blocked")) << kind.rawValue.toStdString();
    // This test writes no book, so a file here could only have come from the program opening the
    // address book despite the gate.
    EXPECT_FALSE(QFile::exists(data + "/contacts.json")) << "nothing asked for access";
}

TEST_F(ContactsEndToEndTest, CreatesReadsChangesAndDeletesAContact)
{
    startLinked({ "--on", "contacts" });
    ASSERT_TRUE(link.hello()) << errors.constData();
    EXPECT_TRUE(link.capabilities().contains("contacts"));

    // The values are chosen to come back altered where the program normalizes them: the types are
    // capitalized and are returned in lower case, and the empty region is returned as null.
    const JSONValue created = result(JobKind::contactsCreate, args(R"({"firstName":"Ada","lastName":"Lovelace",
        "organization":"Analytical Engines","title":"Countess","url":"https://ada.example.com/",
        "emails":[{"type":"Work","value":"ada@example.com"}],"phones":[{"type":"Mobile","value":"+1 (555) 010-0100"}],
        "postal":[{"type":"School","street":"12 St James's Square","city":"London","region":"","postcode":"SW1Y 4JH","country":"UK"}],
        "birthday":"1990-04-21"})"));
    const JSONValue* contacts = created.find("contacts");
    ASSERT_TRUE(contacts && contacts->array() && !contacts->array()->empty()) << text(created);
    // The device picks the id, so it has to be read from the answer before the expected record can
    // be built.
    const QString id = *contacts->array()->front().find("id")->string();
    // One arg() call fills both places marked %1, so "id" and "uid" are expected to be equal.
    JSONValue record
        = JSONValue::parse(QStringLiteral(R"({"id":"%1","uid":"%1","fullName":"Ada Lovelace","firstName":"Ada",
        "lastName":"Lovelace","organization":"Analytical Engines","title":"Countess",
        "emails":[{"type":"work","value":"ada@example.com"}],"phones":[{"type":"mobile","value":"+1 (555) 010-0100"}],
        "postal":[{"type":"school","street":"12 St James's Square","city":"London","region":null,"postcode":"SW1Y 4JH","country":"UK"}],
        "birthday":"1990-04-21","url":"https://ada.example.com/","isOrganization":false})")
                               .arg(id));
    // Only the answer to a create is expected to name the account; the get and update answers
    // below hold just the contacts and the route.
    EXPECT_EQ(text(created),
        text(JSONValue::object({ { "account", "iCloud" }, { "contacts", JSONValue::array({ record }) },
            { "route", "device_contacts" } })));

    EXPECT_EQ(ask(JobKind::contactsGet, { { "id", id } }),
        success({ { "contacts", JSONValue::array({ record }) }, { "route", "device_contacts" } }));

    (*record.object())["title"] = "Mathematician";
    (*record.object())["phones"] = JSONArray {};
    // The expected record was edited first, in the same two fields. An empty list clears the
    // phones, while every field the job leaves out must come back as it was.
    EXPECT_EQ(ask(JobKind::contactsUpdate, { { "id", id }, { "title", "Mathematician" }, { "phones", JSONArray {} } }),
        success({ { "contacts", JSONValue::array({ record }) }, { "route", "device_contacts" } }));

    EXPECT_EQ(ask(JobKind::contactsDelete, { { "id", id } }),
        success({ { "deleted", true }, { "id", id }, { "name", "Ada Lovelace" }, { "route", "device_contacts" } }));
    // Deleting is not repeatable: once the contact is gone, a read and a second delete both answer
    // "not_found".
    EXPECT_EQ(ask(JobKind::contactsGet, { { "id", id } }), failure(notFoundText, "not_found"));
    EXPECT_EQ(ask(JobKind::contactsDelete, { { "id", id } }), failure(notFoundText, "not_found"));
}

TEST_F(ContactsEndToEndTest, SplitsAWholeNameOnlyWhenNoOtherNameIsGiven)
{
    startLinked({ "--on", "contacts" });
    ASSERT_TRUE(link.hello()) << errors.constData();

    // Outer blanks are dropped and inner runs collapse to one. The last word becomes the last name
    // and the rest the first name, giving "Ada King" and "Lovelace".
    const JSONValue ada = contact(JobKind::contactsCreate, args(R"({"fullName":"  Ada  King Lovelace "})"));
    EXPECT_EQ(text(*ada.find("firstName")) + " " + text(*ada.find("lastName")), R"("Ada King" "Lovelace")");
    // A single word is taken as the first name, and the last name stays null.
    const JSONValue cher = contact(JobKind::contactsCreate, args(R"({"fullName":"Cher"})"));
    EXPECT_EQ(text(*cher.find("firstName")) + " " + text(*cher.find("lastName")), R"("Cher" null)");

    // Because a first name is given, the whole name is not split: the last name stays null instead
    // of becoming "Hopper". The unused whole name is listed after the unknown "note", although it
    // comes first in the arguments.
    const JSONValue both = result(
        JobKind::contactsCreate, args(R"({"fullName":"Grace Brewster Hopper","firstName":"Grace","note":"admiral"})"));
    EXPECT_EQ(text(*both.find("unsupported_fields")), R"(["note","fullName"])");
    const JSONValue grace = both.find("contacts")->array()->front();
    EXPECT_EQ(text(*grace.find("firstName")) + " " + text(*grace.find("lastName")), R"("Grace" null)");

    // A contact with a name of its own keeps it, and an ignored whole name is not reported.
    const JSONValue renamed
        = result(JobKind::contactsUpdate, { { "id", *ada.find("id") }, { "fullName", "Augusta Byron" } });
    // find() gives a null pointer for an absent key, so the field must be missing altogether, not
    // merely empty.
    EXPECT_EQ(renamed.find("unsupported_fields"), nullptr) << text(renamed);
    EXPECT_EQ(text(renamed.find("contacts")->array()->front()), text(ada));
}

TEST_F(ContactsEndToEndTest, ReadsTheArgumentsInOrderAndRefusesTheFirstBadOne)
{
    startLinked({ "--on", "contacts" });
    ASSERT_TRUE(link.hello()) << errors.constData();

    // Each pair is a letter and a combining accent, so the text has 400 code units but 200
    // perceived characters. It is accepted, which shows that the limit of 200 counts the latter.
    const QString combining = QString("e\u0301").repeated(200);
    // Blanks around an address are trimmed, but one inside is refused. There must be a single @
    // with something before it, and a domain with a dot that is neither its first nor its last
    // character.
    const QString email = "Each entry of \"emails\" needs \"value\": an email address like name@example.com.";
    // Refuses "12", a text of 41 characters and one with a line feed inside. An accepted number
    // keeps its punctuation as written, apart from outer blanks.
    const QString phone = "Each entry of \"phones\" needs \"value\": a phone number.";
    // One message serves both a value of the wrong type, such as the number 5, and a text of 301
    // characters.
    const QString postalText = "\"postal\" \"city\" is text of at most 300 characters.";
    // A type alone does not count as an address. A street of a single blank does, and is stored as
    // that blank, unlike a blank title, which becomes null.
    const QString emptyPostal
        = "Each \"postal\" entry needs at least one of street, city, region, postcode or country.";
    // The scheme is matched in any case and the address is kept as typed, minus outer blanks. The
    // long address in the table is 22 characters plus 1980, which makes 2002 and passes the limit
    // of 2000.
    const QString url = "\"url\" must be a web address starting with https://.";
    // The day must exist in the calendar: 2024-02-29 is accepted and 2023-02-29 is not. Month and
    // day need two digits, so 1990-4-21 is refused, as is the number 19900421. Null leaves the
    // birthday unset.
    const QString birthday = "\"birthday\" is a day like 1990-04-21.";
    // The entries are sent without a type, and the record is expected to show that as an explicit
    // null.
    JSONArray tenEmails, tenRecorded;
    for (int i = 0; i < 10; ++i) {
        const QString address = QString("a%1@example.com").arg(i);
        tenEmails.push_back(JSONValue::object({ { "value", address } }));
        tenRecorded.push_back(JSONValue::object({ { "type", jsonNull }, { "value", address } }));
    }
    // The eleventh entry is also a bad address. Were the entries read before being counted, the
    // answer would be the e-mail message instead of the one about at most 10 entries.
    JSONArray elevenEmails = tenEmails;
    elevenEmails.push_back(JSONValue::object({ { "value", "not an address" } }));

    // Each row creates a contact named "Ann" with these arguments too, and either names the refusal
    // or the value the created record holds under a key.
    const struct {
        // The last five rows each hold two bad values and fix the order of reading: names, web
        // address, e-mails, phones, postal, birthday. With "emails" set to 5 and an ftp address,
        // the refusal is about the address, wherever the two stand in the row.
        const char* name;
        JSONObject extra;
        // Empty means the create must succeed, and then the key and value below are checked. Rows
        // that expect a refusal leave those two at their defaults.
        QString refusal;
        const char* key = "";
        std::string value = "";
    } rows[] = {
        { "200 perceived characters", { { "firstName", combining } }, {}, "firstName", text(combining) },
        { "201 before trimming", { { "firstName", QString(200, 'a') + ' ' } },
            "\"firstName\" is at most 200 characters." },
        { "blanks give the empty text", { { "title", " \n\t " } }, {}, "title", "null" },
        { "a number for a text", { { "organization", 5 } }, "\"organization\" must be text." },
        { "null for a text", { { "organization", jsonNull } }, {}, "organization", "null" },
        { "an http address", { { "url", "http://ann.example.com" } }, {}, "url", R"("http://ann.example.com")" },
        { "an https address", { { "url", " HTTPS://ann.example.com " } }, {}, "url", R"("HTTPS://ann.example.com")" },
        { "an ftp address", { { "url", "ftp://ann.example.com" } }, url },
        { "no scheme", { { "url", "ann.example.com" } }, url },
        { "an empty address", { { "url", "" } }, {}, "url", "null" },
        { "a long address", { { "url", "https://a.example.com/" + QString(1980, 'a') } },
            "\"url\" is at most 2000 characters." },
        { "eleven entries before any is read", { { "emails", elevenEmails } }, "\"emails\" holds at most 10 entries." },
        { "ten entries", { { "emails", tenEmails } }, {}, "emails", text(tenRecorded) },
        { "entries in a text", { { "emails", "ann@example.com" } }, "\"emails\" must be a list." },
        { "an entry that is not an object", { { "phones", JSONValue::array({ "555 0100" }) } },
            "Each entry of \"phones\" is an object." },
        { "a blank in an address", { { "emails", json(R"([{"value":"ann @example.com"}])") } }, email },
        { "two @", { { "emails", json(R"([{"value":"ann@@example.com"}])") } }, email },
        { "nothing before @", { { "emails", json(R"([{"value":"@example.com"}])") } }, email },
        { "a domain without a dot", { { "emails", json(R"([{"value":"ann@example"}])") } }, email },
        { "a domain beginning with a dot", { { "emails", json(R"([{"value":"ann@.example.com"}])") } }, email },
        { "a domain ending with a dot", { { "emails", json(R"([{"value":"ann@example.com."}])") } }, email },
        { "no address at all", { { "emails", json(R"([{"type":"home"}])") } }, email },
        { "an address kept trimmed", { { "emails", json(R"([{"type":7,"value":" ann@example.com\n"}])") } }, {},
            "emails", R"([{"type":null,"value":"ann@example.com"}])" },
        { "two digits", { { "phones", json(R"([{"value":"12"}])") } }, phone },
        { "41 characters", { { "phones", json(R"([{"value":"55501000000000000000000000000000000000000"}])") } },
            phone },
        { "a line feed inside", { { "phones", json(R"([{"value":"555\n0100"}])") } }, phone },
        { "a number as written", { { "phones", json(R"([{"type":"iPhone","value":" +1 (555) 010 "}])") } }, {},
            "phones", R"([{"type":"iphone","value":"+1 (555) 010"}])" },
        { "a postal type alone", { { "postal", json(R"([{"type":"home"}])") } }, emptyPostal },
        { "a postal number", { { "postal", json(R"([{"city":5}])") } }, postalText },
        { "a postal text too long",
            { { "postal", JSONValue::array({ JSONValue::object({ { "city", QString(301, 'c') } }) }) } }, postalText },
        { "a blank street", { { "postal", json(R"([{"street":" ","type":"Work"}])") } }, {}, "postal",
            R"([{"city":null,"country":null,"postcode":null,"region":null,"street":" ","type":"work"}])" },
        { "a day", { { "birthday", "1990-04-21" } }, {}, "birthday", R"("1990-04-21")" },
        { "a leap day", { { "birthday", "2024-02-29" } }, {}, "birthday", R"("2024-02-29")" },
        { "no leap day", { { "birthday", "2023-02-29" } }, birthday },
        { "no year", { { "birthday", "--04-21" } }, birthday },
        { "a short month", { { "birthday", "1990-4-21" } }, birthday },
        { "a number for a day", { { "birthday", 19900421 } }, birthday },
        { "null for a day", { { "birthday", jsonNull } }, {}, "birthday", "null" },
        { "names before the address", { { "lastName", 5 }, { "url", "ftp://x" } }, "\"lastName\" must be text." },
        { "the address before the lists", { { "emails", 5 }, { "url", "ftp://x" } }, url },
        { "e-mails before phones", { { "phones", 5 }, { "emails", 5 } }, "\"emails\" must be a list." },
        { "phones before postal", { { "postal", 5 }, { "phones", 5 } }, "\"phones\" must be a list." },
        { "postal before the birthday", { { "birthday", "x" }, { "postal", 5 } }, "\"postal\" must be a list." },
    };
    // All rows run against one program and one book, so every accepted row adds another contact.
    // Nothing here depends on the number of contacts.
    for (const auto& row : rows) {
        JSONObject arguments = row.extra;
        // emplace() leaves an existing key alone, so the rows that test "firstName" keep their own
        // value. For the others the name supplies the identity a create needs, so a row holding
        // only a birthday is not refused for lacking one.
        arguments.emplace("firstName", "Ann");
        if (!row.refusal.isEmpty()) {
            EXPECT_EQ(ask(JobKind::contactsCreate, arguments), refused(row.refusal)) << row.name;
            continue;
        }
        const JSONValue record = contact(JobKind::contactsCreate, arguments);
        const JSONValue* value = record.find(row.key);
        // An absent key becomes the word "missing", which no row expects, so it is reported as a
        // mismatch instead of dereferencing a null pointer.
        EXPECT_EQ(value ? text(*value) : "missing", row.value) << row.name;
    }
}

TEST_F(ContactsEndToEndTest, RefusesAContactWithoutIdentityAndAChangeWithoutChanges)
{
    // One contact with a home page and a work address, as another app may have written it.
    writeBook(R"({"authorization": 0, "defaultContainer": "C1", "added": 1,
        "containers": [{"identifier": "C1", "name": "iCloud", "type": 3}],
        "contacts": [{"identifier": "P1", "container": "C1", "added": 1, "givenName": "Ada", "familyName": "Lovelace",
                      "phoneNumbers": [{"label": null, "value": "555 0100"}],
                      "urlAddresses": [{"label": "tandrel.label.work", "value": "https://work.example.com"},
                                       {"label": "tandrel.label.homePage", "value": "https://ada.example.com"}]}]})");
    startLinked({ "--on", "contacts" });
    ASSERT_TRUE(link.hello()) << errors.constData();

    // A title, web address, birthday or postal address does not identify a contact, and an empty
    // e-mail list counts as no e-mail.
    const QString noIdentity = "Give at least a name, organization, phone or email.";
    EXPECT_EQ(
        ask(JobKind::contactsCreate, R"({"title":"Countess","url":"https://a.example.com","birthday":"1990-04-21"})"),
        refused(noIdentity));
    EXPECT_EQ(ask(JobKind::contactsCreate, R"({"emails":[],"postal":[{"city":"London"}]})"), refused(noIdentity));
    const QString noChange = "Give at least one change: firstName, lastName, fullName, organization, title, emails, "
                             "phones, postal, birthday, url.";
    EXPECT_EQ(ask(JobKind::contactsUpdate, R"({"id":"P1","note":"likes engines"})"), refused(noChange));
    // Without an id the answer is still the one about changes, so that check comes before the one
    // for the id.
    EXPECT_EQ(ask(JobKind::contactsUpdate, R"({"note":"likes engines"})"), refused(noChange));
    // The title gives the update a change to make, which carries it past the earlier check and on
    // to the empty id.
    for (const JobKind& kind : { JobKind::contactsGet, JobKind::contactsUpdate, JobKind::contactsDelete })
        EXPECT_EQ(ask(kind, R"({"id":"","title":"x"})"), refused("\"id\" is required.")) << kind.rawValue.toStdString();
    EXPECT_EQ(ask(JobKind::contactsUpdate, R"({"id":"P2","title":"x"})"), failure(notFoundText, "not_found"));

    const JSONValue before = contact(JobKind::contactsGet, args(R"({"id":"P1"})"));
    // A null birthday counts as a change, so the job is accepted, yet the contact had none and its
    // record must come back identical.
    EXPECT_EQ(text(contact(JobKind::contactsUpdate, args(R"({"id":"P1","birthday":null})"))), text(before));

    // The empty address removes the entry labelled as home page. The work address remains in the
    // book and is what the record shows next.
    const JSONValue changed = contact(JobKind::contactsUpdate, args(R"({"id":"P1","phones":[],"url":""})"));
    EXPECT_EQ(text(*changed.find("phones")), "[]");
    EXPECT_EQ(text(*changed.find("url")), R"("https://work.example.com")") << "only the home page goes";
    // Setting an address again makes the new one appear in the record where the work address
    // stood.
    const JSONValue again = contact(JobKind::contactsUpdate, args(R"({"id":"P1","url":"https://new.example.com"})"));
    EXPECT_EQ(text(*again.find("url")), R"("https://new.example.com")");
}

TEST_F(ContactsEndToEndTest, ANewContactGoesToTheDefaultAccountOrTheNamedOne)
{
    startLinked({ "--on", "contacts" });
    ASSERT_TRUE(link.hello()) << errors.constData();
    // No book is written in this test, so the account named here is the default one the program
    // starts with.
    EXPECT_EQ(text(*result(JobKind::contactsCreate, args(R"({"firstName":"Ada"})")).find("account")), R"("iCloud")");
    // Account names are matched without regard to case, and the answer gives the account's own
    // spelling.
    EXPECT_EQ(
        text(*result(JobKind::contactsCreate, args(R"({"firstName":"Ada","container":"ICLOUD"})")).find("account")),
        R"("iCloud")");
    // An unknown name does not fall back to the default account; the refusal lists the accounts
    // that could be named.
    EXPECT_EQ(ask(JobKind::contactsCreate, R"({"firstName":"Ada","container":"Work"})"),
        failure("No contacts account named “Work” on this device. Contacts accounts: iCloud.", "not_found"));
}

TEST_F(ContactsEndToEndTest, ALocalDefaultBesideTwoSyncedAccountsIsNeverUsedSilently)
{
    writeBook(R"({"authorization": 3, "defaultContainer": "L", "added": 0, "contacts": [],
        "containers": [{"identifier": "L", "name": "", "type": 1}, {"identifier": "C", "name": "iCloud", "type": 3},
                       {"identifier": "E", "name": "", "type": 2}, {"identifier": "U", "name": "", "type": 0}]})");
    startLinked({ "--on", "contacts" });
    ASSERT_TRUE(link.hello()) << errors.constData();
    // With no account named, the create is refused instead of being stored on this device alone.
    // The message offers three of the book's four accounts.
    EXPECT_EQ(ask(JobKind::contactsCreate, R"({"firstName":"Ada"})"),
        refused("This device's default contacts account is “On My Device”, which is kept only on this device. Name the "
                "contacts "
                "account to use. Contacts accounts: On My Device (this device only), iCloud, Exchange."));
    // An account can be named by its identifier too, and the answer gives its display name.
    EXPECT_EQ(text(*result(JobKind::contactsCreate, args(R"({"firstName":"Ada","container":"E"})")).find("account")),
        R"("Exchange")");
    // This account is left out of the choices above, yet naming it gives "not_allowed" and not
    // "not_found", so it is recognized and then turned down.
    EXPECT_EQ(ask(JobKind::contactsCreate, R"({"firstName":"Ada","container":"Contacts"})"),
        failure(
            "The contacts account “Contacts” can't be changed (it is read-only or a subscription).", "not_allowed"));
}

TEST_F(ContactsEndToEndTest, SearchesNamesInAnyCaseAndAccentAndPhonesByTheirDigits)
{
    // 56 members named from "Aa" to "Cd", and six people the queries look for.
    QStringList entries;
    const auto person
        = [&](const QString& given, const QString& family, const QString& phone = {}, const QString& email = {}) {
              // The number is taken before the entry is appended, so identifiers run from P1
              // without gaps and match the order in which the people are added.
              const int n = int(entries.size()) + 1;
              // The first arg() fills both %1 markers. The second fills the other four in one
              // pass, so inserted text is not searched for markers again. A missing phone or
              // e-mail leaves an empty list.
              entries << QStringLiteral(
                  R"({"identifier":"P%1","container":"C1","added":%1,"givenName":"%2","familyName":"%3",)"
                  R"("phoneNumbers":[%4],"emailAddresses":[%5]})")
                             .arg(n)
                             .arg(given, family, phone.isEmpty() ? "" : R"({"label":null,"value":")" + phone + R"("})",
                                 email.isEmpty() ? "" : R"({"label":null,"value":")" + email + R"("})");
          };
    // 26 names under A, 26 under B and 4 under C make 56; with the six people below, that gives
    // the 62 in the expected totals.
    for (const char first : { 'A', 'B', 'C' }) {
        for (char second = 'a'; second < 'a' + (first == 'C' ? 4 : 26); ++second)
            person("Member", QString(first) + second);
    }
    // Here "ann" stands in the middle of the given name, so the query of that text shows that a
    // match need not begin a word.
    person("Joanna", "Zed");
    // The accent is part of a single character here. The queries use a plain e and an e with a
    // combining accent, and both must find it.
    person(QString::fromUtf8("Jos\u00e9"), "Zed");
    person("Hans", QString::fromUtf8("Stra\u00dfe"));
    person("Ada", "Lovelace", "", "ada@example.com");
    // Its digits are 15550100100, which contain 5550100 from the second position. The query
    // 555-0100 therefore finds this contact as well as the one whose whole number is 5550100.
    person("Grace", "Hopper", "+1 (555) 010-0100");
    person("Zoe", "Zed", "5550100");
    writeBook(QStringLiteral(R"({"authorization": 0, "defaultContainer": "C1", "added": %1,
        "containers": [{"identifier": "C1", "name": "iCloud", "type": 3}], "contacts": [%2]})")
                  .arg(entries.size())
                  .arg(entries.join(','))
                  .toUtf8());
    startLinked({ "--on", "contacts" });
    ASSERT_TRUE(link.hello()) << errors.constData();

    const std::string first25
        = "25 of 62 (truncated): Member Aa, Member Ab, Member Ac, Member Ad, Member Ae, Member Af, Member Ag, "
          "Member Ah, Member Ai, Member Aj, Member Ak, Member Al, Member Am, Member An, Member Ao, Member Ap, "
          "Member Aq, Member Ar, Member As, Member At, Member Au, Member Av, Member Aw, Member Ax, Member Ay";
    EXPECT_EQ(found({}), first25);
    EXPECT_EQ(found({ { "query", " \t " } }), first25) << "a blank query finds everyone";
    // A limit that is not a number is ignored, and the usual 25 applies.
    EXPECT_EQ(found({ { "limit", "10" } }), first25) << "a limit in words is no limit";
    // Numeric limits are brought into the range 1 to 50: 0 and -3.7 give one contact, 500 gives
    // fifty, and a fraction such as 2.9 is cut to 2.
    EXPECT_EQ(found({ { "limit", 0 } }), "1 of 62 (truncated): Member Aa");
    EXPECT_EQ(found({ { "limit", -3.7 } }), "1 of 62 (truncated): Member Aa");
    // The first 22 characters are exactly the summary up to the names, so the fifty names need not
    // be spelled out.
    EXPECT_EQ(found({ { "limit", 500 } }).substr(0, 22), "50 of 62 (truncated): ");
    // The words may be found in different names: "c" is in the family names Ac, Bc and Ca to Cd.
    EXPECT_EQ(found({ { "query", "member c" }, { "limit", 2.9 } }), "2 of 6 (truncated): Member Ac, Member Bc");

    // Every word must be found in the same contact, though in any of its names or e-mail
    // addresses: "ada hopper" finds nobody because the words belong to two people. Phones are
    // searched only when the query is written as a number, so "call 5550100" finds none, and the
    // two digits "55" are too few although both numbers contain them.
    const std::pair<const char*, std::string> queries[] = {
        { "ann", "1 of 1: Joanna Zed" },
        { "jose", QString::fromUtf8("1 of 1: Jos\u00e9 Zed").toStdString() },
        { "JOSE\u0301", QString::fromUtf8("1 of 1: Jos\u00e9 Zed").toStdString() },
        { "strasse", QString::fromUtf8("1 of 1: Hans Stra\u00dfe").toStdString() },
        { "ada lovelace", "1 of 1: Ada Lovelace" },
        { "lovelace EXAMPLE.com", "1 of 1: Ada Lovelace" },
        { "ada hopper", "0 of 0: " },
        { "555-0100", "2 of 2: Grace Hopper, Zoe Zed" },
        { "(555) 010-0100", "1 of 1: Grace Hopper" },
        { "55", "0 of 0: " },
        { "call 5550100", "0 of 0: " },
    };
    // The queries are converted from UTF-8 explicitly because one holds a combining accent. Each
    // one is printed on a mismatch, since all share this line.
    for (const auto& [query, names] : queries)
        EXPECT_EQ(found({ { "query", QString::fromUtf8(query) } }), names) << query;
}
