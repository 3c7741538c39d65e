#pragma once

#include <QByteArray>
#include <QTcpServer>

#include <map>

namespace tandrel::test {

// Pages over plain HTTP on 127.0.0.1, for what a browser does only on http pages. GET only.
class PlainPageServer {
public:
    PlainPageServer();
    quint16 port() const { return m_server.serverPort(); }
    void page(const QByteArray& path, QByteArray html) { m_pages[path] = std::move(html); }

private:
    QTcpServer m_server;
    std::map<QByteArray, QByteArray> m_pages;
};

} // namespace tandrel::test
