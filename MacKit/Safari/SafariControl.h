#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "MacKit/Safari/FilledTabs.h"
#include "MacKit/Safari/SafariAutoFillKind.h"
#include "MacKit/Safari/SafariPage.h"
#include "MacKit/Safari/SafariRecords.h"
#include "MacKit/Safari/SafariSigningIn.h"
#include "MacKit/Safari/SafariSnapshotStore.h"
#include "MacKit/Safari/ScriptedOrigins.h"
#include "MacKit/SafariAutoFill/SafariAutoFillResult.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tandrel {

class SafariScripting;
class SafariSheetPressing;

// Safari control: the one way the agent reads and operates Safari. It keeps the agent off pages it
// must never touch, ties actions to the reading they name, and reaches Safari only through the
// bridge program. Every failure is an ActionError with a sentence for the AI agent.
class SafariControl : public SafariSigningIn {
public:
    using Clock = std::function<double()>; // seconds; callable from any thread
    using Sleep = std::function<QCoro::Task<void>(double seconds)>;

    // This product's web domain and the hosts of its cloud service.
    static const QStringList ownServiceHosts;
    static constexpr qsizetype maxEvalBytes = SafariEvalResult::maxResultBytes;

    // `ownHosts` are further hosts of this app's own service (from the information list). The clock
    // dates readings; tests move it. Without `sheets` Safari's AutoFill can't be opened; `pause`
    // waits for Safari to bring a tab to the front (by default on the event loop). `scripted` is
    // the lasting record of the sites where agent scripts ran; without it one in memory is kept.
    SafariControl(std::shared_ptr<SafariScripting> scripting, QStringList ownHosts, Clock now = systemClock,
        std::shared_ptr<SafariSheetPressing> sheets = nullptr, Sleep pause = {},
        std::shared_ptr<ScriptedOrigins> scripted = nullptr);

    static double systemClock();

    const QStringList& ownHosts() const { return m_ownHosts; }
    SafariSnapshotStore& snapshots() { return m_snapshots; }
    FilledTabs& filled() { return m_filled; }

    QCoro::Task<SafariTabList> tabs();
    // The tab's address; empty when it shows none.
    QCoro::Task<QString> tabURL(qint64 window, qint64 tab) override;
    QCoro::Task<Tab> frontTab() override;
    std::optional<QString> fillRefusal(const QStringList& hosts) const override;
    // Puts the account and the password into the tab's sign-in form, never submitting it, and marks
    // the page it ran in (see FilledTabs). No error holds the password.
    QCoro::Task<SafariSignInFill> fillSignIn(qint64 window, qint64 tab, QStringList hosts, QString account,
        QByteArray secret) override;
    // Without a window and tab the address opens in a new tab of the first usable window.
    QCoro::Task<SafariOpened> open(QString url, std::optional<qint64> window, std::optional<qint64> tab);
    QCoro::Task<SafariPageSnapshot> read(qint64 window, qint64 tab);
    // The element as the page describes it now, without its reference.
    QCoro::Task<SafariElement> inspect(qint64 window, qint64 tab, QString snapshot, QString ref);
    QCoro::Task<SafariActResult> act(qint64 window, qint64 tab, QString snapshot, QString ref, SafariAction action,
        std::optional<QString> text);
    QCoro::Task<SafariEvalResult> eval(qint64 window, qint64 tab, QString script, std::optional<QString> expectOrigin);
    // Brings up Safari's own AutoFill or Apple Pay sheet for the person on an approved https page.
    // A snapshot picks the element to press only together with a reference.
    QCoro::Task<SafariAutoFillResult> appleAutoFill(qint64 window, qint64 tab, SafariAutoFillKind what,
        std::optional<QString> snapshot, std::optional<QString> ref);
    // Whether the action on the element changes things, so that the person must confirm it.
    static bool mustAsk(const SafariElement& element, SafariAction action);

    struct InTab {
        QString url; // the tab's address after the run
        QString value;
    };
    // Runs JavaScript in a tab; the tab's address is checked by the site guard after the run.
    QCoro::Task<InTab> runInTab(qint64 window, qint64 tab, std::optional<QString> expectOrigin, QString code);
    struct PageAnswer {
        QString url;
        JSONObject answer;
    };
    // Runs one operation of the page script, after the prelude's statements; an answer with an
    // error sentence throws it.
    QCoro::Task<PageAnswer> pageOp(qint64 window, qint64 tab, std::optional<QString> origin, QString op,
        SafariPage::Arguments args, QString prelude = {});

    // "https://host[:port]" with the default port dropped; none for anything but an http or https
    // address with a host. A host that ends in "." or a "\" before the query gives none as well:
    // browsers read such addresses differently from Qt's tolerant parser.
    static std::optional<QString> origin(const QString& url);
    // The lower-cased host of an address that has an origin.
    static std::optional<QString> host(const QString& url);
    // The sentence that refuses the address, or none when it may be used.
    static std::optional<QString> refusal(const QString& url, const QStringList& ownHosts);
    std::optional<QString> refusal(const QString& url) const override { return refusal(url, m_ownHosts); }
    // The sentence that refuses an agent's script on the address beyond `refusal`, or none.
    static std::optional<QString> scriptRefusal(const QString& url);

    // Runs one operation of the bridge program ("tabs", "url", "open", "js", "front" and their
    // arguments) and gives its answer object; an answer that is an error throws ActionError.
    QCoro::Task<JSONObject> runOp(QStringList args) const;
    // The bridge program, sent whole with every operation.
    static const QString& bridgeProgram();

    // The sign-in fill's page function, alone.
    static const QString& signInScript();
    // The expression that calls it with {"account", "hosts", "secret"}.
    static QString signInCall(const QStringList& hosts, const QString& account, const QString& secret);
    // The program that runs the call in one tab, without bringing it to the front.
    static QString signInRunner(qint64 window, qint64 tab, const QString& call);
    // A JavaScript expression whose value is the value: its JSON inside a one-element array, with the
    // line and paragraph separators escaped, which older engines end a string at.
    static QString jsonExpression(const JSONValue& value);

private:
    // The tab list as Safari gives it, before it is cleaned.
    QCoro::Task<std::vector<SafariTab>> listTabs();
    // Whether a document that a password was filled into is still open in a tab of the origin;
    // forgets the marks of the origin whose documents are gone.
    QCoro::Task<bool> siteHoldsFill(QString origin);

    Clock m_now;
    std::shared_ptr<SafariScripting> m_scripting;
    std::shared_ptr<SafariSheetPressing> m_sheets;
    Sleep m_pause;
    QStringList m_ownHosts;
    SafariSnapshotStore m_snapshots;
    FilledTabs m_filled;
    std::shared_ptr<ScriptedOrigins> m_scripted;
};

} // namespace tandrel
