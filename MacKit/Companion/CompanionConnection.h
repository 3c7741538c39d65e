#pragma once

#include "MacKit/Companion/CompanionTransport.h"
#include "MacKit/Companion/OPACK.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tandrel {

// The session layer over one open transport: typed frames, their sealing once pair-verify has
// installed keys, named requests and the pairing exchanges. One call at a time: two requests in
// flight would take each other's answers.
class CompanionConnection {
public:
    enum class Frame : quint8 {
        noOp = 0x01,
        psStart = 0x03,
        psNext = 0x04,
        pvStart = 0x05,
        pvNext = 0x06,
        uOPACK = 0x07,
        eOPACK = 0x08,
        pOPACK = 0x09,
    };
    static std::optional<Frame> frameFromRaw(quint8 raw);

    struct Received {
        quint8 type; // whatever byte came
        QByteArray payload;
    };

    // firstId: the first transaction id; by default random in 1 to 65,535.
    CompanionConnection(std::shared_ptr<CompanionTransport> transport, double timeout,
        std::optional<qint64> firstId = std::nullopt);

    double timeout() const { return m_timeout; }
    void setTimeout(double seconds) { m_timeout = seconds; }

    bool isEncrypted() const { return m_outKey.has_value(); }
    void enableEncryption(QByteArray output, QByteArray input);

    QCoro::Task<void> send(Frame frame, QByteArray payload);
    QCoro::Task<Received> receive();
    // The answer's content, or an empty dictionary when it has none.
    QCoro::Task<OPACK> request(QString name, OPACK::Dict content);
    QCoro::Task<void> event(QString name, OPACK::Dict content);
    // The next pairing answer (pair-setup or pair-verify, whichever comes).
    QCoro::Task<OPACK::Dict> exchangeAuth(Frame frame, OPACK::Dict message);
    void close();

private:
    qint64 takeId();
    QCoro::Task<Received> readFrame();

    std::shared_ptr<CompanionTransport> m_transport;
    double m_timeout;
    std::optional<QByteArray> m_outKey;
    std::optional<QByteArray> m_inKey;
    quint64 m_outCounter = 0;
    quint64 m_inCounter = 0;
    qint64 m_xid;
};

} // namespace tandrel
