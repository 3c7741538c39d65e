#pragma once

#include "DeviceBridge/Calendar/WriteTarget.h"
#include "DeviceBridge/Pipeline/JobExecutor.h"
#include "Platform/ContactStore.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tandrel {

class Args;
struct ContactInput;

// The executor of the "contacts." jobs: searching, reading, adding, changing and deleting the
// person's contacts in the platform's address book. Access is checked before approval; arguments
// are read when the job runs.
class ContactsExecutor : public JobExecutor {
public:
    // Over the address book of this process.
    ContactsExecutor();
    explicit ContactsExecutor(std::shared_ptr<ContactStore> store);

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;
    QCoro::Task<void> precheck(const Job& job) override;
    QCoro::Task<QString> describe(const Job& job) override;

    bool isAuthorized() const;
    // Asks the platform for access and answers whether it is given; never throws.
    QCoro::Task<bool> requestAccess() const;

    // The contact with that id, or an ExecutorError (not_found) without asking the store for an id
    // longer than any the store makes.
    Contact contact(const QString& id) const;
    // The account a new contact goes to: the named one, else the default when it syncs, else the
    // only syncing one; otherwise an ExecutorError that lists the accounts.
    WriteTarget::Option chooseContainer(const std::optional<QString>& name) const;

    // Writes the given fields onto the contact. A whole name is split into given and family name
    // only when neither is given and, for a contact that exists, it has no name of its own.
    static void apply(const ContactInput& input, Contact& contact, bool isNew);
    // The label stored for an entry's own word: a label of the store's, or the word as it is.
    static std::optional<QString> systemLabel(const std::optional<QString>& type, bool phone);

    // The 13-key record of a contact.
    static JSONValue record(const Contact& contact);
    // The extra keys, "contacts" with their records in order, and "route".
    static JSONValue result(const QList<Contact>& contacts, JSONObject extra);
    // The formatter's full name, else the organization name.
    static QString displayName(const Contact& contact);

private:
    // The job's work, on the calling thread.
    JSONValue perform(const Job& job) const;
    JSONValue search(const Args& args) const;
    JSONValue create(const Args& args) const;
    JSONValue update(const Args& args) const;
    JSONValue remove(const Args& args) const;
    // The saved contact as the store now has it, or as it was written when the store cannot say.
    Contact reread(const Contact& written) const;

    std::shared_ptr<ContactStore> m_store;
};

} // namespace tandrel
