#pragma once

#include "Tandrel/Windows/AppEnvironment.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tandrel {

// The folders the person shares with the AI agent: sharing one through the folder panel, stopping
// sharing one, and the last reason a folder could not be shared.
class FilesPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    // Canonical paths, read afresh after every change.
    Q_PROPERTY(QStringList folders READ folders NOTIFY refreshed)
    // Empty while there is nothing to tell.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    using QObject::QObject;

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);
    QStringList folders() const;
    QString error() const { return m_error; }

    // Both add buttons: clears the notice, then asks for a folder and shares it.
    Q_INVOKABLE void add();
    Q_INVOKABLE void stopSharing(const QString& path);

    // The add action, for those who wait for it.
    QCoro::Task<void> adding();

signals:
    void environmentChanged();
    // After every change, so the lists built from the stores are built again.
    void refreshed();
    void errorChanged();

private:
    // None when shared or cancelled, else what the person is told.
    QCoro::Task<std::optional<QString>> shareFolder();
    void setError(const QString& error);

    QPointer<AppEnvironment> m_environment;
    QString m_error;
};

} // namespace tandrel
