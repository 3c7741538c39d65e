#pragma once

#include "Tandrel/Windows/AppEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>

namespace tandrel {

// Where the AI agent's own settings decide what asks first: the fixed texts, and the guides that have
// steps, each with its help page when the information list names one.
class StandingOrdersPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString intro READ intro CONSTANT)
    Q_PROPERTY(QString neverSent READ neverSent CONSTANT)
    Q_PROPERTY(QString keychainNote READ keychainNote CONSTANT)
    // Each with "name", "steps" (each with its "number" from 1 and its "text") and "help" (empty: no
    // link), in the guides' order.
    Q_PROPERTY(QVariantList guides READ guides NOTIFY environmentChanged)
public:
    using QObject::QObject;

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);
    static QString title();
    static QString intro();
    static QString neverSent();
    static QString keychainNote();
    QVariantList guides() const;

    // The named guide's help page, in the person's web browser.
    Q_INVOKABLE void openHelp(const QString& guide) const;

signals:
    void environmentChanged();

private:
    QPointer<AppEnvironment> m_environment;
};

} // namespace tandrel
