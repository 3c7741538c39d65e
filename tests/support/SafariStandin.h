#pragma once

#include "Chromium.h"
#include "DevTools.h"
#include "PlainPageServer.h"
#include "TestService.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>

namespace tandrel::test {

// Safari as the osascript stand-in shows it: headless Chromium whose pages are the tabs, fixture
// pages on the test service ("https://NAME.example/...", and "https://vault.bitwarden.com/...") and
// on a plain listener ("http://plain.example/..."), and the stand-in's state folder.
class SafariStandin {
public:
    struct Window {
        qint64 id;            // Safari-style
        QStringList urls;     // its tabs, in order
        int current = 1;      // from 1
    };

    SafariStandin();
    ~SafariStandin();

    TestService& service() { return m_service; }
    PlainPageServer& plain() { return m_plain; }
    DevTools& devTools() { return *m_devTools; }

    // Serves the page at the path, over https and over plain http.
    void page(const QByteArray& path, const QByteArray& html);
    // Replaces Safari's windows with these, in this order.
    void setWindows(const QList<Window>& windows);
    // The Chromium tab of a window's tab, from 1.
    QString target(qint64 window, int tab) const;
    // An option file of the stand-in ("not-running", "fail-javascript", "fail-events", and
    // "echo-program", which fails every run quoting the program from the last place of its text).
    void setOption(const QString& name, const std::optional<QString>& content);
    // The stand-in's call log, one line a step.
    QStringList log() const;
    void clearLog();
    // The program table's overrides: "osascript" is the wrapper that names the state folder.
    std::map<QString, std::optional<QString>> programs() const;

private:
    TestService m_service;
    PlainPageServer m_plain;
    std::unique_ptr<Chromium> m_chromium;
    std::unique_ptr<DevTools> m_devTools;
    QTemporaryDir m_state;
    QString m_wrapper;
};

} // namespace tandrel::test
