#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace tandrel {

// The errors of the cloud client. what() is the text shown to the person.
class BridgeError : public std::runtime_error {
public:
    enum class Kind { malformed, http, notPaired, notSignedIn, notAnApprover };

    // The service sent something this client cannot read; `detail` says what.
    static BridgeError malformed(const QString& detail);
    static BridgeError http(int status, const QString& message, const std::optional<QString>& code = std::nullopt);
    static BridgeError notPaired();
    static BridgeError notSignedIn();
    static BridgeError notAnApprover();

    Kind kind() const { return m_kind; }
    // The detail of `malformed`, the message of `http`; empty otherwise.
    const QString& detail() const { return m_detail; }
    int status() const { return m_status; }
    const std::optional<QString>& code() const { return m_code; }
    QString description() const { return QString::fromUtf8(what()); }

    bool operator==(const BridgeError& other) const
    {
        return m_kind == other.m_kind && m_detail == other.m_detail && m_status == other.m_status
            && m_code == other.m_code;
    }

private:
    BridgeError(Kind kind, const QString& description, const QString& detail = {}, int status = 0,
                const std::optional<QString>& code = std::nullopt);

    Kind m_kind;
    QString m_detail;
    int m_status;
    std::optional<QString> m_code;
};

} // namespace tandrel
