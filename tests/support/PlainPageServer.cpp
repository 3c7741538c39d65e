/*
 * Serves stored pages from the Qt event loop: each connection gathers bytes up to the blank line
 * that ends a request's headers, then gets the page for its path or a 404. The connection stays
 * open after an answer.
 */
#include "PlainPageServer.h"

#include <QTcpSocket>

#include <memory>
#include <stdexcept>

namespace tandrel::test {

PlainPageServer::PlainPageServer()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // Held by the handler below, so it lasts from one read to the next; a request may
            // arrive in pieces.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                QByteArray target = buffer->left(buffer->indexOf("\r\n")).split(' ').value(1);
                // The query is cut off: "GET /a?x=1 HTTP/1.1" gives "/a?x=1", then "/a".
                target = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
                buffer->remove(0, end + 4);
                const auto found = m_pages.find(target);
                const QByteArray body = found == m_pages.end() ? QByteArray("not here") : found->second;
                socket->write((found == m_pages.end() ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n")
                    + QByteArray("Content-Type: text/html; charset=utf-8\r\nContent-Length: ")
                    + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            });
        }
    });
    // Port 0 lets the system pick a free port, which port() then reports.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the plain page server cannot listen");
}

} // namespace tandrel::test
