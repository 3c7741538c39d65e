#pragma once

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Pipeline/JobExecutor.h"
#include "MacBridge/Framework/MacDescribing.h"
#include "MacBridge/Messages/AttachmentSources.h"
#include "MacBridge/Messages/ChatStore.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tandrel {

class MacActions;

// The person's Messages: lists conversations and reads messages from the history database, sends
// through the Messages app and hands over attachments. Holds nothing between jobs: every operation
// reads the history afresh.
class MessagesExecutor : public JobExecutor, public MacDescribing {
public:
    // One conversation, from a row of the conversation statement.
    struct ChatInfo {
        qint64 rowid = 0;
        QString guid;
        std::optional<QString> name;
        QString identifier;
        QString service;
        QStringList handles;
        bool isGroup = false;

        bool operator==(const ChatInfo&) const = default;

        // None for a row without a numeric "rowid" or a text "guid".
        static std::optional<ChatInfo> fromRow(const JSONObject& row);
        // The conversation as the person knows it: its name, else its people, else its identifier.
        QString label() const;
    };

    static const QString capability;
    static const QString notAMessagesJobText;
    static const QString noSuchChatText;
    static const QString stoppedText;
    static const QString beforeOutOfRangeText;
    // Under the home folder.
    static const QString defaultOutbox;

    // `pollInterval`: seconds between re-reads while a read waits for new messages; positive.
    // Without an outbox, copies of files to send go to `defaultOutbox` under `home`.
    MessagesExecutor(std::shared_ptr<ChatStore> store, std::shared_ptr<const MacActions> actions,
        AttachmentSources sources, QString home, double pollInterval, std::optional<QString> outbox = std::nullopt);

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;
    QCoro::Task<void> precheck(const Job& job) override;
    QCoro::Task<QString> describe(const Job& job) override;
    QCoro::Task<std::optional<QString>> alwaysAllowKey(const Job& job) override;
    QCoro::Task<ApprovalDetail> approvalDetail(const Job& job) override;

    // Every conversation, in table order.
    QCoro::Task<std::vector<ChatInfo>> allChats() const;
    // The first conversation whose guid or identifier is exactly `id`; ExecutorError when none is.
    QCoro::Task<ChatInfo> findChat(QString id) const;
    // A message as the agent sees it, from a row of the last-message or message statement.
    static JSONObject messageRecord(const JSONObject& row, const std::optional<QString>& sender);

    const AttachmentSources& sources() const { return m_sources; }
    const QString& home() const { return m_home; }
    double pollInterval() const { return m_pollInterval; }
    const QString& outbox() const { return m_outbox; }

private:
    QCoro::Task<JSONValue> listChats(Args args) const;
    QCoro::Task<JSONValue> readMessages(Args args) const;
    // The attachment records of the rows that have attachments, by message id.
    QCoro::Task<std::map<qint64, JSONArray>> attachmentsOf(const std::vector<JSONObject>& rows) const;
    // The conversation the "chat" argument names, or none when it names none (or is absent).
    QCoro::Task<std::optional<ChatInfo>> chatNamedBy(const Args& args) const;

    std::shared_ptr<ChatStore> m_store;
    std::shared_ptr<const MacActions> m_actions;
    AttachmentSources m_sources;
    QString m_home;
    double m_pollInterval;
    QString m_outbox;
};

} // namespace tandrel
