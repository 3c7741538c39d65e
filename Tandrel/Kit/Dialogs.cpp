#include "Tandrel/Kit/Dialogs.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace tandrel {

namespace {

// Dialogs are deleted once answered, or later when the app quits first.
template <typename Dialog>
struct Closing {
    void operator()(Dialog* dialog) const { dialog->deleteLater(); }
};

} // namespace

QCoro::Task<std::optional<QString>> WidgetDialogs::choose(Panel panel)
{
    // Our own dialog, not the platform's, so the message can sit in it.
    std::unique_ptr<QFileDialog, Closing<QFileDialog>> dialog(new QFileDialog);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The person's own folders, not wherever the app was started from.
    dialog->setDirectory(QDir::homePath());
    if (panel.choose == Panel::Choose::folder) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
        // One filter of every type, so each may be chosen without switching filters.
        if (!panel.types.isEmpty())
            dialog->setNameFilter(QStringLiteral("(%1)").arg(panel.types.join(u' ')));
    }
    if (!panel.title.isEmpty())
        dialog->setWindowTitle(panel.title);
    dialog->setLabelText(QFileDialog::Accept, panel.prompt);
    if (!panel.message.isEmpty()) {
        auto* label = new QLabel(panel.message, dialog.get());
        label->setWordWrap(true);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
    dialog->open();
    const auto result = co_await qCoro(dialog.get(), &QDialog::finished);
    const QStringList chosen = dialog->selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

QCoro::Task<std::optional<int>> WidgetDialogs::ask(Alert alert)
{
    std::unique_ptr<QMessageBox, Closing<QMessageBox>> box(new QMessageBox);
    box->setText(alert.message);
    box->setInformativeText(alert.informative);
    QList<QPushButton*> buttons;
    for (const QString& title : alert.buttons)
        buttons << box->addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    if (!buttons.isEmpty()) {
        box->setDefaultButton(buttons.first());
        box->setEscapeButton(buttons.last());
    }
    box->open();
    co_await qCoro(box.get(), &QDialog::finished);
    const qsizetype pressed = buttons.indexOf(qobject_cast<QPushButton*>(box->clickedButton()));
    if (pressed < 0)
        co_return std::nullopt;
    co_return static_cast<int>(pressed);
}

} // namespace tandrel
