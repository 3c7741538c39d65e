#include "Platform/LinkInbox.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

constexpr int forwardWaitMs = 5000;
constexpr char taken = '\n';

// This user's own folder under the temporary folder: made 0700, and refused when someone else owns it
// or others may enter it (a folder planted there to catch the links).
QString privateTemporaryFolder()
{
    const QString path = QDir::tempPath() + u"/tandrel-"_s + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 077) != 0)
        return {};
    return path;
}

QString linkFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return privateTemporaryFolder();
}

bool isThisUser(QLocalSocket* socket)
{
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::getuid();
}

} // namespace

LinkInbox::LinkInbox(QString identifier, QObject* parent)
    : QObject(parent)
    , m_identifier(std::move(identifier))
{
}

LinkInbox::~LinkInbox() = default;

QString LinkInbox::socketPath(const QString& identifier)
{
    const QString folder = linkFolder();
    if (folder.isEmpty())
        return {};
    return folder + u'/' + identifier + u".links"_s;
}

bool LinkInbox::listen()
{
    if (m_server)
        return m_server->isListening();
    const QString path = socketPath(m_identifier);
    if (path.isEmpty())
        return false;
    // Without socket options: with them Qt binds elsewhere and renames over the path, which would
    // take the socket from a copy that runs. The folder admits only this user; the mode is narrowed
    // below as well.
    auto* server = new QLocalServer(this);
    if (!server->listen(path)) {
        if (server->serverError() != QAbstractSocket::AddressInUseError) {
            delete server;
            return false;
        }
        // In use: by a copy that still answers, or left behind by one that ended.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(forwardWaitMs)) {
            probe.abort();
            delete server;
            return false;
        }
        QLocalServer::removeServer(path);
        if (!server->listen(path)) {
            delete server;
            return false;
        }
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &LinkInbox::accept);
    return true;
}

void LinkInbox::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isThisUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        read(socket);
    }
}

void LinkInbox::read(QLocalSocket* socket)
{
    const QByteArray pending = socket->peek(maxMessageBytes + 1);
    const qsizetype end = pending.indexOf(taken);
    if (end < 0) {
        if (pending.size() > maxMessageBytes)
            socket->abort();
        return;
    }
    socket->read(end + 1);
    // Answered before it is handed on, so the sender is released whatever the receiver does.
    socket->write(&taken, 1);
    socket->flush();
    socket->disconnectFromServer();
    const QString text = QString::fromUtf8(pending.left(end));
    emit received(text.isEmpty() ? QUrl() : QUrl(text, QUrl::TolerantMode));
}

bool LinkInbox::forward(const QString& identifier, const QUrl& url)
{
    const QString path = socketPath(identifier);
    if (path.isEmpty())
        return false;
    const QByteArray message = url.isEmpty() ? QByteArray() : url.toString().toUtf8();
    if (message.size() > maxMessageBytes || message.contains(taken))
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(forwardWaitMs))
        return false;
    socket.write(message + taken);
    if (!socket.waitForBytesWritten(forwardWaitMs))
        return false;
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(forwardWaitMs))
            return false;
    }
    return socket.read(1) == QByteArray(1, taken);
}

} // namespace tandrel
