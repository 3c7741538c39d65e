#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <exception>

namespace tandrel {

// The error of the whole Companion stack, with the sentence the person reads. It shares this
// header with the transport because each speaks of the other: transports fail with it, and the
// connection passes their failures on unchanged.
class CompanionError : public std::exception {
public:
    enum class Kind { protocolError, pairingFailed, unreachable, timedOut, refused, notPaired };

    static CompanionError protocolError(QString text) { return CompanionError(Kind::protocolError, std::move(text)); }
    static CompanionError pairingFailed(QString text) { return CompanionError(Kind::pairingFailed, std::move(text)); }
    static CompanionError unreachable(QString text) { return CompanionError(Kind::unreachable, std::move(text)); }
    static CompanionError timedOut(QString what) { return CompanionError(Kind::timedOut, std::move(what)); }
    static CompanionError refused(QString text) { return CompanionError(Kind::refused, std::move(text)); }
    static CompanionError notPaired() { return CompanionError(Kind::notPaired, {}); }

    Kind kind() const { return m_kind; }
    const QString& text() const { return m_text; }
    QString errorDescription() const;
    const char* what() const noexcept override { return m_utf8.constData(); }
    bool operator==(const CompanionError& other) const { return m_kind == other.m_kind && m_text == other.m_text; }

private:
    CompanionError(Kind kind, QString text);

    Kind m_kind;
    QString m_text;
    QByteArray m_utf8;
};

// A byte stream to an Apple TV.
class CompanionTransport {
public:
    virtual ~CompanionTransport() = default;

    // Returns once every byte has been handed to the network.
    virtual QCoro::Task<void> send(QByteArray bytes) = 0;
    // Exactly count bytes, never fewer; fails when the stream ends first.
    virtual QCoro::Task<QByteArray> receive(qsizetype count) = 0;
    // Safe while a send or receive is in progress on another task, which then fails promptly: this
    // is how a time-out frees a blocked read.
    virtual void close() = 0;
};

} // namespace tandrel
