#pragma once

#include "DeviceBridge/Model/JobKind.h"

#include <QString>

#include <utility>
#include <vector>

namespace tandrel {

// Where the person's "always allow" decisions are kept: pairs of a job kind and the detail the
// executor names for the job. Every operation may be called from any thread.
class AlwaysAllowStore {
public:
    using Entry = std::pair<JobKind, QString>;

    virtual ~AlwaysAllowStore();
    virtual bool contains(const JobKind& kind, const QString& key) const = 0;
    virtual void add(const JobKind& kind, const QString& key) = 0;
    virtual void remove(const JobKind& kind, const QString& key) = 0;
    // In ascending order of the stored text.
    virtual std::vector<Entry> all() const = 0;

    // A kind and a detail as one text: the kind, U+001F, the detail.
    static QString combinedKey(const JobKind& kind, const QString& detail);
    static constexpr char16_t unitSeparator = u'\u001f';
};

} // namespace tandrel
