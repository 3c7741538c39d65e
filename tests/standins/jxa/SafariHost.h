#pragma once

#include "support/DevTools.h"

#include <QDir>
#include <QJSValue>
#include <QObject>
#include <QString>

// What the stub of Safari's scripting may reach: its state folder and Chromium's tabs. The script
// sees none of this directly, only the stub built over it.
class SafariHost : public QObject {
    Q_OBJECT
public:
    explicit SafariHost(const QString& stateFolder);

    // The windows: [{"id": 4021, "tabs": [target id, ...], "current": position from 1}, ...] in
    // Safari's window order.
    Q_INVOKABLE QString state() const;
    Q_INVOKABLE void save(const QString& state) const;
    // The content of an option file, or undefined when it is not there.
    Q_INVOKABLE QJSValue option(const QString& name) const;
    Q_INVOKABLE void log(const QString& line) const;

    // Undefined when the tab is gone; empty for a blank tab.
    Q_INVOKABLE QJSValue url(const QString& target) const;
    Q_INVOKABLE QString title(const QString& target) const;
    Q_INVOKABLE void navigate(const QString& target, const QString& url) const;
    Q_INVOKABLE QString newTab(const QString& url) const;
    // {"value": ...} or {"error": description}: the stub turns an error into a throw.
    Q_INVOKABLE QString evaluate(const QString& target, const QString& code) const;

private:
    QDir m_folder;
    tandrel::test::DevTools m_devTools;
};
