#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace tandrel {

// How a passkey ceremony ended without an answer, with the platform's authorisation error codes.
class PasskeyCeremonyError : public std::runtime_error {
public:
    enum Code : int {
        Canceled = 1001, // the person closed the sheet
        Failed = 1004, // no authenticator could answer
        NotInteractive = 1005, // the answer needs a sheet that may not be shown now
    };
    explicit PasskeyCeremonyError(int code);
    int code() const { return m_code; }

private:
    int m_code;
};

// The platform's passkey sheet: signs a challenge with a passkey of a relying party, or creates a
// passkey there, evaluating the PRF extension when given a salt.
class PasskeyCeremony {
public:
    enum class Mode { get, create }; // sign in with a passkey, or create one

    struct Request {
        Mode mode = Mode::get;
        QString relyingParty;
        QByteArray challenge;
        std::vector<QByteArray> allowedCredentials; // empty: any passkey of the relying party
        std::optional<QByteArray> prfSalt;
        std::optional<QByteArray> userID; // creation only
        std::optional<QString> userName;
    };

    struct Assertion {
        QByteArray credentialID;
        QByteArray clientDataJSON;
        QByteArray authenticatorData;
        QByteArray signature;
        std::optional<QByteArray> userHandle;
        std::optional<QByteArray> prfFirst;
        bool operator==(const Assertion&) const = default;
    };

    struct Registration {
        QByteArray credentialID;
        QByteArray clientDataJSON;
        QByteArray attestationObject;
        std::optional<bool> prfEnabled;
        std::optional<QByteArray> prfFirst;
        bool operator==(const Registration&) const = default;
    };

    using Answer = std::variant<Assertion, Registration>;

    virtual ~PasskeyCeremony() = default;
    // Throws PasskeyCeremonyError.
    virtual QCoro::Task<Answer> perform(Request request) = 0;
};

} // namespace tandrel
