#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tandrel {

// The Mac-side picker of a Passwords export and the offer to move it to the Trash afterwards. Both
// run on the main thread and show the person a window.
class PasswordExportPicking {
public:
    virtual ~PasswordExportPicking() = default;
    // The chosen file's path, or none when the person cancels.
    virtual QCoro::Task<std::optional<QString>> pickExport() = 0;
    // True when the file went to the Trash; false when the person kept it or the move failed.
    virtual QCoro::Task<bool> offerTrash(QString path) = 0;
};

} // namespace tandrel
