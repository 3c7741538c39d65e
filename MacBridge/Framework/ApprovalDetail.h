#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tandrel {

// What the person sees when approving a Mac job on this Mac.
struct ApprovalDetail {
    QString detail;
    std::optional<QString> script; // shown with the detail
    QStringList apps; // the apps the job acts on

    bool operator==(const ApprovalDetail&) const = default;
};

} // namespace tandrel
