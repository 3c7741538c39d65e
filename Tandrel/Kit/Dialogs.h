#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandrel {

// The system's panels and alerts the windows ask the person through. Each opens without a nested
// event loop and answers once the person closed it, so the link and the jobs run on meanwhile.
class Dialogs {
public:
    // An open panel for one existing item: a folder, or a file of the given types.
    struct Panel {
        enum class Choose { folder, file };
        Choose choose = Choose::folder;
        QString title; // empty: the system's
        QString message; // empty: none
        QString prompt; // the confirm button's title
        QStringList types; // name patterns ("*.csv") of the files that may be chosen, in order
        bool operator==(const Panel&) const = default;
    };
    // An alert of the system's style; the first button is the default (Return), the last the one
    // Escape gives.
    struct Alert {
        QString message;
        QString informative;
        QStringList buttons;
        bool operator==(const Alert&) const = default;
    };

    virtual ~Dialogs() = default;
    // The chosen item's path, or none when the person cancelled.
    virtual QCoro::Task<std::optional<QString>> choose(Panel panel) = 0;
    // The index of the button pressed, or none when the alert closed otherwise.
    virtual QCoro::Task<std::optional<int>> ask(Alert alert) = 0;
};

// The widgets' file dialog and message box.
class WidgetDialogs : public Dialogs {
public:
    QCoro::Task<std::optional<QString>> choose(Panel panel) override;
    QCoro::Task<std::optional<int>> ask(Alert alert) override;
};

} // namespace tandrel
