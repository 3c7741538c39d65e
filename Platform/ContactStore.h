#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace tandrel {

// The labels the store offers for e-mail, phone, postal and web addresses. Any other text is a
// label the person made, which reads as itself.
namespace ContactLabel {

inline const QString home = QStringLiteral("tandrel.label.home");
inline const QString work = QStringLiteral("tandrel.label.work");
inline const QString other = QStringLiteral("tandrel.label.other");
inline const QString mobile = QStringLiteral("tandrel.label.mobile");
inline const QString main = QStringLiteral("tandrel.label.main");
inline const QString iPhone = QStringLiteral("tandrel.label.iPhone");
inline const QString homePage = QStringLiteral("tandrel.label.homePage");

// The word a person reads for a label ("home", "iPhone", "home page"); a custom label's own text.
QString localized(const QString& label);

} // namespace ContactLabel

template <typename Value> struct LabeledValue {
    std::optional<QString> label;
    Value value;

    bool operator==(const LabeledValue&) const = default;
};

struct PostalAddress {
    QString street;
    QString city;
    QString state;
    QString postalCode;
    QString country;

    bool operator==(const PostalAddress&) const = default;
};

// A birthday: a day of a month, with or without its year.
struct ContactDay {
    std::optional<int> year;
    int month = 1;
    int day = 1;

    bool operator==(const ContactDay&) const = default;
};

enum class ContactType { person, organization };

struct Contact {
    QString identifier;
    ContactType type = ContactType::person;
    QString givenName;
    QString middleName;
    QString familyName;
    QString nickname;
    QString organizationName;
    QString jobTitle;
    QList<LabeledValue<QString>> emailAddresses;
    QList<LabeledValue<QString>> phoneNumbers; // as written, punctuation and all
    QList<LabeledValue<PostalAddress>> postalAddresses;
    QList<LabeledValue<QString>> urlAddresses;
    std::optional<ContactDay> birthday;

    // A person with an identifier of its own, in no store yet.
    static Contact newPerson();

    bool operator==(const Contact&) const = default;
};

// The full-name style of the contact formatter.
namespace ContactFormatter {

// The given, middle and family names that are not empty, joined with single blanks.
QString fullName(const Contact& contact);

} // namespace ContactFormatter

struct ContactContainer {
    // The numbers are the platform's.
    enum class Type { unassigned = 0, local = 1, exchange = 2, cardDAV = 3 };

    QString identifier;
    QString name;
    Type type = Type::local;

    bool operator==(const ContactContainer&) const = default;
};

// The numbers are the platform's.
enum class ContactAuthorization { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

// Changes to copies of contacts the store handed out, made together: all of them or none.
class ContactSaveRequest {
public:
    enum class Action { add, update, remove };
    struct Change {
        Action action;
        Contact contact;
        QString container; // where an added contact goes
    };

    void add(Contact contact, QString container)
    {
        m_changes.append({ Action::add, std::move(contact), std::move(container) });
    }
    void update(Contact contact) { m_changes.append({ Action::update, std::move(contact), {} }); }
    void remove(Contact contact) { m_changes.append({ Action::remove, std::move(contact), {} }); }

    const QList<Change>& changes() const { return m_changes; }

private:
    QList<Change> m_changes;
};

// A change the store refused, or a store that cannot be used, in the store's own words.
class ContactStoreError : public std::runtime_error {
public:
    explicit ContactStoreError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// The person's address book: contacts in containers (accounts), behind an access the person grants.
// Contacts come out as copies; changes go back through save requests. Safe to use from any thread.
class ContactStore {
public:
    virtual ~ContactStore();

    virtual ContactAuthorization authorization() const = 0;
    // Asks for access; whether it is given afterwards.
    virtual bool requestAccess() = 0;

    // None when no contact has that identifier.
    virtual std::optional<Contact> contact(const QString& identifier) const = 0;
    // Every contact in the store's order: family name, then given name, in any letter case, then
    // the order they were added. `each` must not call back into the store.
    virtual void enumerate(const std::function<void(const Contact&)>& each) const = 0;

    virtual QList<ContactContainer> containers() const = 0;
    virtual QString defaultContainer() const = 0;

    // Throws ContactStoreError when any change cannot be made (an identifier that is not, or for an
    // added contact already, in the store; a container that is not there), and then makes none.
    virtual void execute(const ContactSaveRequest& request) = 0;
};

} // namespace tandrel
