#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandrel {

struct Job;

// What a job that sends a message or an email in the person's name would carry, for the prompt that
// asks them to approve it.
struct SendPreview {
    enum class Kind { email, message };

    Kind kind = Kind::message;
    QStringList to; // as the job names them
    std::optional<QString> subject;
    std::optional<QString> firstLines; // the first lineLimit lines of the body

    static constexpr int lineLimit = 4;
    // Cloud tools whose approval is an email send.
    static const QSet<QString> emailTools;

    QString title() const;

    bool operator==(const SendPreview&) const = default;

    static bool isSend(const Job& job);
    static std::optional<SendPreview> from(const Job& job);
    // From the summary of a cloud email action: recipients from its first JSON object, subject and
    // body from the second.
    static std::optional<SendPreview> email(const QString& summary);
};

inline const QSet<QString> SendPreview::emailTools { QStringLiteral("mail_send") };

} // namespace tandrel
