/*
 * Puts up the two dialogs around the check of a passwords export: a panel that picks the file, and
 * an alert that offers to trash it. Static functions build their contents, so the wording is
 * available without an instance. The two steps share no record of the file: the path returned by
 * the first must be handed to the second by the caller.
 */
#include "Tandrel/Kit/PasswordExportPicker.h"

#include "DeviceBridge/Async/Worker.h"

#include <QFileInfo>

namespace tandrel {

Dialogs::Panel PasswordExportPicker::panel()
{
    Dialogs::Panel panel;
    panel.choose = Dialogs::Panel::Choose::file;
    panel.title = QStringLiteral("Check a Passwords export");
    panel.message = QStringLiteral(
        "Pick the file you exported from the Passwords app (File > Export All Passwords). Tandrel checks it on this "
        "Mac and keeps nothing. Your AI agent gets only names and flags.");
    panel.prompt = QStringLiteral("Check Passwords");
    panel.types = QStringList { QStringLiteral("*.csv"), QStringLiteral("*.txt") };
    return panel;
}

Dialogs::Alert PasswordExportPicker::alert(const QString& path)
{
    Dialogs::Alert alert;
    alert.message = QStringLiteral("Move the export to the Trash?");
    alert.informative = QStringLiteral("“%1” holds every password in plain text. The check is done; Tandrel didn't keep a "
                                       "copy. Moving it to the Trash is recommended (then empty the Trash).")
                            .arg(QFileInfo(path).fileName());
    alert.buttons = QStringList { QStringLiteral("Move to Trash"), QStringLiteral("Keep It") };
    return alert;
}

PasswordExportPicker::PasswordExportPicker(std::shared_ptr<Dialogs> dialogs, std::function<void()> activate, DesktopTrash trash)
    : m_dialogs(std::move(dialogs))
    , m_activate(std::move(activate))
    , m_trash(std::move(trash))
{
}

QCoro::Task<std::optional<QString>> PasswordExportPicker::pickExport()
{
    // The callback is optional, and calling an empty std::function would throw.
    if (m_activate)
        m_activate();
    QCoro::Task<std::optional<QString>> choosing = m_dialogs->choose(panel());
    co_return co_await std::move(choosing);
}

QCoro::Task<bool> PasswordExportPicker::offerTrash(QString path)
{
    QCoro::Task<std::optional<int>> asking = m_dialogs->ask(alert(path));
    const std::optional<int> pressed = co_await std::move(asking);
    // Zero is the first button, "Move to Trash". An empty answer also differs from 0, so a dialog
    // that ends without a choice keeps the file.
    if (pressed != 0)
        co_return false;
    // The lambda carries its own copies of the trash and the path. An exception thrown on the
    // worker resurfaces at the co_await, so that must stay inside the try.
    try {
        // A file operation, which may wait on a stalled mount: not on the event loop's thread.
        QCoro::Task<QString> moving = Async::onWorker([trash = m_trash, path] { return trash.moveToTrash(path); });
        co_await std::move(moving);
    } catch (...) {
        // Not the person's concern: the file stays where it was, and the answer says so.
        co_return false;
    }
    co_return true;
}

} // namespace tandrel
