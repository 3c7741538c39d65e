#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tandrel::test {

// A small client of Chromium's DevTools protocol, blocking: each call runs the event loop until its
// answer arrives. Tabs are the "page" targets only.
class DevTools {
public:
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    struct Page {
        QString id;
        QString url;
        QString title;
    };

    explicit DevTools(quint16 port);

    QList<Page> pages() const;
    std::optional<Page> page(const QString& id) const;
    // A new tab that has loaded the address.
    QString open(const QString& url) const;
    void close(const QString& id) const;
    // Loads the address in the tab and waits until the page is complete.
    void navigate(const QString& id, const QString& url) const;
    void waitUntilComplete(const QString& id) const;

    // The value of an expression in the tab, returned by value; a thrown exception is an Error
    // with its description. With a frame origin, it runs in that frame's own context.
    QJsonValue evaluate(const QString& id, const QString& expression, const std::optional<QString>& frameOrigin = {}) const;

private:
    QJsonValue http(const QByteArray& method, const QString& path) const;
    QString socketURL(const QString& id) const;

    quint16 m_port;
};

} // namespace tandrel::test
