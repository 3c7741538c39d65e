#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

namespace tandrel {

// Lets a program's running copy take the links that later starts of it forward, over the local
// socket "<identifier>.links": in $XDG_RUNTIME_DIR, else in a folder of this user's under the
// temporary folder that only they may enter. Only this user's processes are heard; a message is
// one URL of at most 8 KiB, answered with one byte once it was taken.
class LinkInbox : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxMessageBytes = 8 * 1024;

    explicit LinkInbox(QString identifier, QObject* parent = nullptr);
    ~LinkInbox() override;

    // Starts taking links; false when another copy listens already or the socket cannot be made.
    // A socket left behind by a copy that ended is replaced.
    bool listen();
    // Where the socket is, or would be; empty when no safe folder can be had.
    static QString socketPath(const QString& identifier);

    // Hands a URL (an empty one: a start without a URL) to the copy that listens; false when none does.
    // Blocks for a few seconds at most.
    static bool forward(const QString& identifier, const QUrl& url);

signals:
    void received(const QUrl& url);

private:
    void accept();
    void read(QLocalSocket* socket);

    QString m_identifier;
    QLocalServer* m_server = nullptr;
};

} // namespace tandrel
