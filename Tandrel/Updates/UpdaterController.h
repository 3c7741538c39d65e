#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace tandrel {

// An error the updater ended a check with.
struct UpdateError {
    qint64 code = 0;
    // False for an error from beneath it (the network, the disk).
    bool fromUpdater = true;
};

// A self-updater: whether it may check now, how it installs, and a check the person asks for, whose
// progress and outcome it reports by its signals. None is built here: no update feed or signature
// scheme is named, and downloaded code never runs unchecked.
class UpdaterController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool canCheck() const = 0;
    // New versions download and install by themselves.
    virtual bool installsAutomatically() const = 0;
    virtual std::optional<QDateTime> lastChecked() const = 0;
    // Shows its own progress and result.
    virtual void checkForUpdates() = 0;

signals:
    void canCheckChanged();
    void foundUpdate(const QString& version);
    void foundNoUpdate();
    void aborted(tandrel::UpdateError error);
    // The end of every check, with the error it ended with.
    void cycleEnded(std::optional<tandrel::UpdateError> error);
};

} // namespace tandrel
