#pragma once

#include <QString>

#include <optional>

namespace tandrel {

struct Job;

// The wording of the contacts jobs.
namespace ContactsText {

// "Add the contact “Ada Lovelace”", from the job's own arguments; none for another kind.
std::optional<QString> describe(const Job& job);

} // namespace ContactsText

} // namespace tandrel
