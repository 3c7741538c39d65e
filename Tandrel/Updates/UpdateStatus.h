#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace tandrel {

// Where the last update check the person started stands, and its texts.
struct UpdateStatus {
    enum class Case { upToDate, found, failed, idle, checking };

    Case state = Case::idle;
    // When an up-to-date check ran.
    QDateTime checkedAt;
    // The version found.
    QString version;
    // Why a check failed.
    QString text;

    static UpdateStatus upToDate(QDateTime at);
    static UpdateStatus found(QString version);
    static UpdateStatus failed(QString text);
    static UpdateStatus idle() { return {}; }
    static UpdateStatus checking();

    bool operator==(const UpdateStatus&) const = default;

    // The status line; none while idle.
    std::optional<QString> line(bool installsAutomatically) const;
    // The note under "Updates"; `lastChecked` is the last check already said as a relative date.
    static QString help(bool hasUpdater, bool installsAutomatically, const std::optional<QString>& lastChecked);
    // A failed check's text, from the error's code and whether the updater raised it.
    static QString plainMessage(qint64 code, bool fromUpdater);
};

} // namespace tandrel
