#pragma once

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Pipeline/JobExecutor.h"
#include "MacBridge/Framework/MacDescribing.h"
#include "MacBridge/Messages/AttachmentSources.h"
#include "MacBridge/Messages/ChatStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tandrel {

class MacActions;

// What a Messages send is measured by: the clock the outbox's day counts on, and how long Messages
// may take to answer.
struct MessagesSending {
    std::function<QDateTime()> now; // the system clock when empty
    double timeLimit = 45; // seconds
};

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

    using Sending = MessagesSending;

    static const QString capability;
    static const QString notAMessagesJobText;
    static const QString noSuchChatText;
    static const QString stoppedText;
    static const QString beforeOutOfRangeText;
    // Under the home folder.
    static const QString defaultOutbox;
    // The one script that sends; the job's values reach it only as its six arguments.
    static const QString sendScript;
    static const QString notInTimeText;
    static const QString badAttachmentIdText;
    static const QString noAttachmentText;
    static const QString outsideAttachmentsText;
    static const QString attachmentNotHereText;
    static const QString attachmentIsFolderText;
    static const QString unopenableImageText;
    static const QString imageTooLargeText;
    // A text or link reaches the script as one argument, which the system takes up to this many
    // bytes with its end mark.
    static constexpr qsizetype longestPart = 128 * 1024 - 1;
    // Refuses a "text" or "link" longer than longestPart, before anything is approved or run.
    static void refuseLongParts(const Args& args);
    // Plain attachments above this are not handed over.
    static constexpr qint64 attachmentLimit = 262144;
    // A converted picture must come in under this.
    static constexpr qint64 imageLimit = 525000;

    // `pollInterval`: seconds between re-reads while a read waits for new messages; positive.
    // Without an outbox, copies of files to send go to `defaultOutbox` under `home`.
    MessagesExecutor(std::shared_ptr<ChatStore> store, std::shared_ptr<const MacActions> actions,
        AttachmentSources sources, QString home, double pollInterval, std::optional<QString> outbox = std::nullopt,
        Sending sending = {});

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

    // The send branch of run.
    QCoro::Task<JSONValue> sendMessage(Args args) const;
    // Copies the file, from the handle it was checked through, into a new private folder of the
    // outbox, after removing the outbox's entries made more than a day before `now`; gives the
    // copy's path. Blocks on the file system.
    static QString stageInOutbox(const QString& outbox, const AttachmentSources::File& file, const QDateTime& now);
    // The attachment branch of run: hands over a file someone sent.
    QCoro::Task<JSONValue> readAttachment(Args args) const;
    // The attachment's stored file name opened: inside the attachments folder after symbolic links,
    // there, and a plain file. Blocks on the file system.
    static AttachmentSources::File localAttachment(const QString& stored, const QString& home);
    // The picture as a JPEG small enough to hand over, through the image converter.
    QCoro::Task<QByteArray> shrinkImage(QString file) const;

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
    Sending m_sending;
};

} // namespace tandrel
