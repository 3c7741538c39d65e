#pragma once

#include "Platform/MemoryContactStore.h"

#include <memory>
#include <optional>

namespace tandrel {

// The address book kept in "contacts.json" in the platform data folder, read when the store is built
// and replaced durably (owner-only, flushed, renamed over the old file) with every change. Without the
// file the store is fresh. A file that does not read is reported on standard error and left alone:
// the store then reads as fresh and refuses every change, so it never writes over the file.
//
//   {"authorization": 3, "defaultContainer": "ID", "added": 2,
//    "containers": [{"identifier": "ID", "name": "iCloud", "type": 3}],
//    "contacts": [{"identifier": "...", "container": "ID", "added": 1, "type": "person",
//                  "givenName", "middleName", "familyName", "nickname", "organizationName", "jobTitle",
//                  "emailAddresses": [{"label": "tandrel.label.home" or null, "value": "..."}],
//                  "phoneNumbers", "urlAddresses" (the same),
//                  "postalAddresses": [{"label", "street", "city", "state", "postalCode", "country"}],
//                  "birthday": {"year": 1990 (optional), "month": 4, "day": 21} or absent}]}
class FileContactStore : public MemoryContactStore {
public:
    static const QString fileName;

    explicit FileContactStore(const QString& dataFolder);
    // The one store of this process, in its platform data folder, built on first use.
    static std::shared_ptr<ContactStore> ofThisProcess();

protected:
    void keep(const Book& book) override;

private:
    struct Loaded;
    explicit FileContactStore(Loaded loaded);
    static Loaded load(const QString& path);

    QString m_path;
    std::optional<QString> m_unreadable; // why the file could not be read
};

} // namespace tandrel
