#pragma once

#include "MacKit/Companion/CompanionConnection.h"
#include "MacKit/Companion/CompanionCredentials.h"
#include "MacKit/Companion/TLV8.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace tandrel {

// The TLV8 record in a pairing answer's "_pd". Throws protocolError when there is none and
// pairingFailed with the sentence for the Apple TV's code when it carries an error item.
TLV8::Record readPairingRecord(const OPACK::Dict& answer, const QString& step);
// The sentence for one of the Apple TV's pairing error codes.
QString pairingErrorText(int code);

// Pairing with the code the Apple TV shows, in two calls on one connection, since a person has to
// read the code between them: start() asks the Apple TV to show it, finish() proves it.
class CompanionPairSetup {
public:
    // srpSecret: 32 bytes from the system's secure source unless given (known test values).
    explicit CompanionPairSetup(std::shared_ptr<CompanionConnection> connection, QByteArray srpSecret = {});

    const std::shared_ptr<CompanionConnection>& connection() const { return m_connection; }
    const QByteArray& salt() const { return m_salt; }
    const QByteArray& serverPublic() const { return m_serverPublic; }

    QCoro::Task<void> start();
    QCoro::Task<CompanionCredentials> finish(QString pin, QString name);

private:
    std::shared_ptr<CompanionConnection> m_connection;
    QByteArray m_salt;
    QByteArray m_serverPublic;
    QByteArray m_srpSecret;
};

} // namespace tandrel
