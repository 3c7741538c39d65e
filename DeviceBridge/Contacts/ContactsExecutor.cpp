/*
 * Carries out the contacts jobs against a shared ContactStore and answers them as JSON. run()
 * hands a job to a worker, where perform() picks the search, get, create, update or remove path by
 * the job's kind. Lookups by id go through contact(), and changes are saved with a
 * ContactSaveRequest. Incoming fields pass through ContactInput and apply() onto a Contact, and
 * outgoing contacts through record() and result(). Authorization is tested in precheck() and not
 * again in perform(), so precheck() has to come first.
 */
#include "DeviceBridge/Contacts/ContactsExecutor.h"

#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Calendar/Route.h"
#include "DeviceBridge/Calendar/UnsupportedFields.h"
#include "DeviceBridge/Contacts/ContactInput.h"
#include "DeviceBridge/Contacts/ContactMatch.h"
#include "DeviceBridge/Contacts/ContactsText.h"
#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Wording/ActionText.h"
#include "Platform/FileContactStore.h"

#include <algorithm>

namespace tandrel {

namespace {

// Used when a search gives no limit. A given limit is clamped to the range from 1 to maxLimit, and
// neither number stops the counting of matches.
constexpr qint64 defaultLimit = 25;
constexpr qint64 maxLimit = 50;
// No identifier the store makes is longer, so a longer one is not looked up at all.
constexpr qsizetype maxId = 300;
// Caps each list inside a record: a contact with 40 phone numbers answers with its first 30, in
// stored order. Only the answer is cut, not the stored list.
constexpr qsizetype maxShown = 30;

const QString noAccessText = QStringLiteral("Tandrel doesn't have access to Contacts on this device. The user can "
                                            "allow it in the app (or in Settings, Privacy, Contacts).");
const QString notFoundText
    = QStringLiteral("No contact with that id on this device. Search again with contacts_search.");
const QString noun = QStringLiteral("contacts account");

// An empty text is answered as null, so the reader has a single way to see that a field holds
// nothing.
JSONValue textOrNull(const QString& text)
{
    return text.isEmpty() ? JSONValue(jsonNull) : JSONValue(text);
}

JSONValue labelText(const std::optional<QString>& label)
{
    return label ? JSONValue(ContactLabel::localized(*label).toLower()) : JSONValue(jsonNull);
}

// Shared by emails, phones and postal addresses: write supplies the keys for the value, and the
// "type" key is added here from the entry's label.
template <typename Value, typename Write> JSONArray firstEntries(const QList<LabeledValue<Value>>& values, Write write)
{
    JSONArray entries;
    for (qsizetype i = 0; i < std::min(values.size(), maxShown); ++i) {
        JSONObject entry = write(values[i].value);
        entry.emplace(QStringLiteral("type"), labelText(values[i].label));
        entries.emplace_back(std::move(entry));
    }
    return entries;
}

// A url labelled as the home page wins wherever it stands in the list. Without one the first url
// is answered, and an empty list gives null.
JSONValue homePage(const Contact& contact)
{
    const auto& urls = contact.urlAddresses;
    const auto labelled
        = std::find_if(urls.cbegin(), urls.cend(), [](const auto& url) { return url.label == ContactLabel::homePage; });
    if (labelled != urls.cend())
        return labelled->value;
    return urls.isEmpty() ? JSONValue(jsonNull) : JSONValue(urls.first().value);
}

// Turns a container into an account choice, with a stock title by type when it has no name. Only
// local and synced containers can be written to: an unassigned one, or a type the switch doesn't
// know, reaches the last return and is offered as read only.
WriteTarget::Option option(const ContactContainer& container)
{
    using Type = ContactContainer::Type;
    using Kind = WriteTarget::Kind;
    switch (container.type) {
    case Type::local:
        return { container.identifier, container.name.isEmpty() ? QStringLiteral("On My Device") : container.name,
            Kind::local };
    case Type::exchange:
        return { container.identifier, container.name.isEmpty() ? QStringLiteral("Exchange") : container.name,
            Kind::synced };
    case Type::cardDAV:
        return { container.identifier, container.name.isEmpty() ? QStringLiteral("iCloud") : container.name,
            Kind::synced };
    case Type::unassigned:
        break;
    }
    return { container.identifier, container.name.isEmpty() ? QStringLiteral("Contacts") : container.name,
        Kind::readOnly };
}

// Filled in place for each contact of a search, so its lists keep their room from one to the next.
void fillCard(ContactMatch::Card& card, const Contact& contact)
{
    // The lists must be emptied first, or the names, emails and phones of the contact before would
    // still match for this one. The organization is simply overwritten.
    card.names.clear();
    card.names << ContactsExecutor::displayName(contact) << contact.givenName << contact.familyName
               << contact.middleName << contact.nickname;
    card.organization = contact.organizationName;
    card.emails.clear();
    for (const auto& email : contact.emailAddresses)
        card.emails << email.value;
    card.phones.clear();
    for (const auto& phone : contact.phoneNumbers)
        card.phones << phone.value;
}

// The unapplied arguments a create or update reports: a whole name is one of them when a given or
// family name came with it.
QStringList unsupported(const ContactInput& input)
{
    QStringList names = UnsupportedFields::contacts();
    // apply() passes over the whole name when either part is given. With firstName "Ada" and
    // fullName "Ada Lovelace", only the given name "Ada" is written and "fullName" joins the list.
    if (input.fullName && (input.firstName || input.lastName))
        names << QStringLiteral("fullName");
    return names;
}

} // namespace

ContactsExecutor::ContactsExecutor()
    : ContactsExecutor(FileContactStore::ofThisProcess())
{
}

ContactsExecutor::ContactsExecutor(std::shared_ptr<ContactStore> store)
    : m_store(std::move(store))
{
}

std::vector<JobKind> ContactsExecutor::kinds() const
{
    // Each kind listed here needs its branch in perform(); one without a branch would end in the
    // unsupported error there.
    return { JobKind::contactsSearch, JobKind::contactsGet, JobKind::contactsCreate, JobKind::contactsUpdate,
        JobKind::contactsDelete };
}

QStringList ContactsExecutor::capabilities() const
{
    return { QStringLiteral("contacts") };
}

bool ContactsExecutor::isAuthorized() const
{
    return m_store->authorization() == ContactAuthorization::authorized;
}

QCoro::Task<bool> ContactsExecutor::requestAccess() const
{
    try {
        m_store->requestAccess();
    } catch (...) {
        // The answer is what the status says afterwards.
    }
    co_return isAuthorized();
}

QCoro::Task<void> ContactsExecutor::precheck(const Job&)
{
    if (!isAuthorized())
        throw ExecutorError(noAccessText, ErrorCode::permissionNeeded);
    co_return;
}

QCoro::Task<QString> ContactsExecutor::describe(const Job& job)
{
    QString text = ContactsText::describe(job).value_or(ActionText::generic(job));
    // Only an update or a delete with an id goes on to ask the store. A get takes an id too but
    // keeps its plain wording.
    const bool names = job.kind == JobKind::contactsUpdate || job.kind == JobKind::contactsDelete;
    const auto id = Args(job).string(QStringLiteral("id"));
    if (!names || !id)
        co_return text;
    // The store is asked directly because contact() throws for an unknown id, and the person
    // should still get a description then. The stored name also replaces one from the arguments,
    // which in an update may be the new name: renaming Ada King to Ada Lovelace reads as a change
    // to “Ada King”.
    std::optional<Contact> found;
    try {
        found = m_store->contact(*id);
    } catch (const ContactStoreError&) {
        // The generic line stays.
    }
    if (found) {
        const QString verb = job.kind == JobKind::contactsUpdate ? QStringLiteral("Change") : QStringLiteral("Delete");
        text = verb + QStringLiteral(" the contact “") + displayName(*found) + QStringLiteral("”");
    }
    co_return text;
}

// The worker's lambda holds its own copy of the job and an executor that shares the store through
// its shared_ptr, so it uses neither this object nor the caller's job reference.
QCoro::Task<JSONValue> ContactsExecutor::run(const Job& job)
{
    // The address book may wait on its disk, and a search reads every contact: the work goes to a
    // worker, with an executor of its own over the same store.
    QCoro::Task<JSONValue> work
        = Async::onWorker([executor = ContactsExecutor(m_store), job] { return executor.perform(job); });
    co_return co_await std::move(work);
}

JSONValue ContactsExecutor::perform(const Job& job) const
{
    const Args args(job);
    if (job.kind == JobKind::contactsSearch)
        return search(args);
    // contact() throws when nothing is found, so a get answers with exactly one record or with an
    // error, never with an empty list.
    if (job.kind == JobKind::contactsGet)
        return result({ contact(args.need(QStringLiteral("id"))) }, {});
    if (job.kind == JobKind::contactsCreate)
        return create(args);
    if (job.kind == JobKind::contactsUpdate)
        return update(args);
    if (job.kind == JobKind::contactsDelete)
        return remove(args);
    throw ExecutorError(QStringLiteral("This device can't do “%1”.").arg(job.kind.rawValue), ErrorCode::unsupported);
}

JSONValue ContactsExecutor::search(const Args& args) const
{
    const ContactMatch::Query query(args.string(QStringLiteral("query")).value_or(QString()));
    const auto limit = args.integer(QStringLiteral("limit"));
    // An out-of-range limit is corrected, not refused: 0 becomes 1 and 200 becomes 50.
    const qint64 most = limit ? std::clamp(*limit, qint64(1), maxLimit) : defaultLimit;
    QList<Contact> found;
    qint64 total = 0;
    ContactMatch::Card card;
    // Every contact is looked at, so the total counts every match.
    m_store->enumerate([&](const Contact& contact) {
        fillCard(card, contact);
        if (!query.matches(card))
            return;
        // Matches past the limit are counted but not kept, so the list stays at 50 contacts or
        // fewer however large the address book is. The callback writes to locals by reference, so
        // enumerate() must be done with it when it returns.
        ++total;
        if (found.size() < most)
            found.append(contact);
    });
    // With 60 matches and no limit given, 25 are kept, total is 60 and truncated is true. With
    // exactly 25 matches truncated is false.
    const bool truncated = found.size() < total;
    return result(found, { { QStringLiteral("total"), total }, { QStringLiteral("truncated"), truncated } });
}

JSONValue ContactsExecutor::create(const Args& args) const
{
    const ContactInput input(args.raw());
    // This check and the choice of account both come before the save, so a job refused by either
    // leaves the address book as it was.
    if (!input.hasIdentity())
        throw ExecutorError(
            QStringLiteral("Give at least a name, organization, phone or email."), ErrorCode::invalidInput);
    const WriteTarget::Option account = chooseContainer(args.string(QStringLiteral("container")));
    Contact contact = Contact::newPerson();
    apply(input, contact, true);
    ContactSaveRequest request;
    request.add(contact, account.id);
    m_store->execute(request);
    JSONValue answer = result({ reread(contact) }, { { QStringLiteral("account"), account.title } });
    return UnsupportedFields::annotate(std::move(answer), args.raw(), unsupported(input), Route::contacts);
}

JSONValue ContactsExecutor::update(const Args& args) const
{
    const ContactInput input(args.raw());
    const JSONObject& raw = args.raw();
    // The presence of a key counts here, not its value. The same list of fields fills the error
    // message, which keeps the check and its wording in step.
    if (std::none_of(ContactInput::fields.cbegin(), ContactInput::fields.cend(),
            [&](const QString& key) { return raw.contains(key); })) {
        throw ExecutorError(QStringLiteral("Give at least one change: ")
                + ContactInput::fields.join(QStringLiteral(", ")) + QLatin1Char('.'),
            ErrorCode::invalidInput);
    }
    // The whole contact is read, changed in memory and saved back, so fields the job leaves out
    // keep the values just read.
    Contact contact = this->contact(args.need(QStringLiteral("id")));
    apply(input, contact, false);
    ContactSaveRequest request;
    request.update(contact);
    m_store->execute(request);
    return UnsupportedFields::annotate(result({ reread(contact) }, {}), raw, unsupported(input), Route::contacts);
}

JSONValue ContactsExecutor::remove(const Args& args) const
{
    // Reading the contact first makes an unknown id fail as not found before any request is built,
    // and gives the answer the name of what was deleted.
    const Contact contact = this->contact(args.need(QStringLiteral("id")));
    const QString name = displayName(contact);
    ContactSaveRequest request;
    request.remove(contact);
    m_store->execute(request);
    return JSONValue::object({ { QStringLiteral("deleted"), true }, { QStringLiteral("id"), contact.identifier },
        { QStringLiteral("name"), name }, { QStringLiteral("route"), Route::contacts } });
}

Contact ContactsExecutor::reread(const Contact& written) const
{
    // By now the save has gone through, so a failed lookup must not make the job look failed.
    // contact() reports both a missing contact and a store error as ExecutorError, so this one
    // catch covers both.
    try {
        return contact(written.identifier);
    } catch (const ExecutorError&) {
        return written;
    }
}

Contact ContactsExecutor::contact(const QString& id) const
{
    // An id that is too long, an id the store doesn't know and a store error all end in the same
    // not found error below. An id of exactly maxId is still looked up.
    if (PerceivedText::count(id) <= maxId) {
        try {
            if (auto found = m_store->contact(id))
                return std::move(*found);
        } catch (const ContactStoreError&) {
            // Whatever the store's trouble, the agent can only search again.
        }
    }
    throw ExecutorError(notFoundText, ErrorCode::notFound);
}

WriteTarget::Option ContactsExecutor::chooseContainer(const std::optional<QString>& name) const
{
    QList<WriteTarget::Option> options;
    for (const ContactContainer& container : m_store->containers())
        options.append(option(container));
    // The store's empty identifier means no default, and it is passed on as an absent value so
    // that it isn't taken for the id of an account.
    const QString defaultId = m_store->defaultContainer();
    return WriteTarget::choose(name, options, defaultId.isEmpty() ? std::nullopt : std::optional(defaultId), noun);
}

void ContactsExecutor::apply(const ContactInput& input, Contact& contact, bool isNew)
{
    // Throughout this method an absent field leaves the contact's value alone, while a present but
    // empty name, organization or title is written and so clears it.
    if (input.firstName)
        contact.givenName = *input.firstName;
    if (input.lastName)
        contact.familyName = *input.lastName;
    // Read after the two names above are written, but the whole name is used only when neither was
    // given, so this still tells whether the contact had a name before the job.
    const bool unnamed = isNew || (contact.givenName.isEmpty() && contact.familyName.isEmpty());
    if (!input.firstName && !input.lastName && input.fullName && !input.fullName->isEmpty() && unnamed) {
        QStringList words = input.fullName->split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < 2) {
            contact.givenName = *input.fullName;
        } else {
            // The last word becomes the family name and the rest the given name: "Ada King
            // Lovelace" gives "Ada King" and "Lovelace". A single word such as "Plato" goes to the
            // given name, and the family name is left as it is.
            contact.familyName = words.takeLast();
            contact.givenName = words.join(QLatin1Char(' '));
        }
    }
    if (input.organization)
        contact.organizationName = *input.organization;
    if (input.title)
        contact.jobTitle = *input.title;
    const auto labelled = [](const QList<ContactInput::Labeled>& entries, bool phone) {
        QList<LabeledValue<QString>> values;
        for (const auto& entry : entries)
            values.append({ systemLabel(entry.type, phone), entry.value });
        return values;
    };
    // A given list replaces the stored one as a whole, with no merging: one email in the job
    // leaves the contact with one email, and an empty list removes them all. Phones and postal
    // addresses work the same way.
    if (input.emails)
        contact.emailAddresses = labelled(*input.emails, false);
    if (input.phones)
        contact.phoneNumbers = labelled(*input.phones, true);
    if (input.postal) {
        contact.postalAddresses.clear();
        for (const ContactInput::Postal& entry : *input.postal) {
            // Parts the job leaves out become empty texts, which record() later answers as null.
            // The parts are passed by position, so their order must stay that of PostalAddress.
            const auto part = [](const std::optional<QString>& text) { return text.value_or(QString()); };
            contact.postalAddresses.append({ systemLabel(entry.type, false),
                { part(entry.street), part(entry.city), part(entry.region), part(entry.postcode),
                    part(entry.country) } });
        }
    }
    if (input.birthday)
        contact.birthday = input.birthday;
    // Replaces only the home page and puts it first; urls with other labels keep their order
    // behind it. An empty url removes the home page and leaves the others.
    if (input.url) {
        QList<LabeledValue<QString>> kept;
        if (!input.url->isEmpty())
            kept.append({ ContactLabel::homePage, *input.url });
        for (const auto& url : contact.urlAddresses) {
            if (url.label != ContactLabel::homePage)
                kept.append(url);
        }
        contact.urlAddresses = kept;
    }
}

std::optional<QString> ContactsExecutor::systemLabel(const std::optional<QString>& type, bool phone)
{
    if (!type || type->isEmpty())
        return std::nullopt;
    // Matching ignores case, so "Work" and "work" give the same label. A word that matches nothing
    // is returned with its own capitals.
    const QString word = type->toLower();
    if (word == u"home")
        return ContactLabel::home;
    if (word == u"work")
        return ContactLabel::work;
    if (word == u"other")
        return ContactLabel::other;
    // These labels are kept for phones. On an email or postal address "mobile" and "main" become
    // the other label.
    if (word == u"cell" || word == u"mobile")
        return phone ? ContactLabel::mobile : ContactLabel::other;
    if (word == u"main")
        return phone ? ContactLabel::main : ContactLabel::other;
    if (word == u"iphone")
        return ContactLabel::iPhone;
    return *type;
}

QString ContactsExecutor::displayName(const Contact& contact)
{
    const QString name = ContactFormatter::fullName(contact);
    return name.isEmpty() ? contact.organizationName : name;
}

JSONValue ContactsExecutor::record(const Contact& contact)
{
    // Emails and phones share this writer because both hold a plain text.
    const auto address = [](const QString& value) { return JSONObject { { QStringLiteral("value"), value } }; };
    const auto postal = [](const PostalAddress& value) {
        return JSONObject { { QStringLiteral("street"), textOrNull(value.street) },
            { QStringLiteral("city"), textOrNull(value.city) }, { QStringLiteral("region"), textOrNull(value.state) },
            { QStringLiteral("postcode"), textOrNull(value.postalCode) },
            { QStringLiteral("country"), textOrNull(value.country) } };
    };
    // The id and uid keys carry the same identifier. The fullName key falls back to the
    // organization and stays a text even when empty, unlike the fields that go through textOrNull.
    return JSONObject {
        { QStringLiteral("id"), contact.identifier },
        { QStringLiteral("uid"), contact.identifier },
        { QStringLiteral("fullName"), displayName(contact) },
        { QStringLiteral("firstName"), textOrNull(contact.givenName) },
        { QStringLiteral("lastName"), textOrNull(contact.familyName) },
        { QStringLiteral("organization"), textOrNull(contact.organizationName) },
        { QStringLiteral("title"), textOrNull(contact.jobTitle) },
        { QStringLiteral("emails"), firstEntries(contact.emailAddresses, address) },
        { QStringLiteral("phones"), firstEntries(contact.phoneNumbers, address) },
        { QStringLiteral("postal"), firstEntries(contact.postalAddresses, postal) },
        { QStringLiteral("birthday"), ContactInput::dayString(contact.birthday) },
        { QStringLiteral("url"), homePage(contact) },
        { QStringLiteral("isOrganization"), contact.type == ContactType::organization },
    };
}

JSONValue ContactsExecutor::result(const QList<Contact>& contacts, JSONObject extra)
{
    JSONArray records;
    for (const Contact& contact : contacts)
        records.push_back(record(contact));
    // Set after the caller's extra keys, so these two win if extra already holds the same names.
    extra[QStringLiteral("contacts")] = std::move(records);
    extra[QStringLiteral("route")] = Route::contacts;
    return extra;
}

} // namespace tandrel
