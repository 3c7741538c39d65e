#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace tandrel {

// A command line the device program cannot act on; its text says why.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()) { }
    QString message() const { return QString::fromStdString(what()); }
};

// The device program's command line.
struct HeadlessOptions {
    std::optional<QString> pairCode;
    std::optional<QString> name;
    QStringList on;
    // A link to hand to the copy that runs, instead of running.
    std::optional<QString> open;
    bool help = false;

    static QString usage();
    // `arguments` includes the program name first, as QCoreApplication::arguments gives it.
    static HeadlessOptions parse(const QStringList& arguments);
};

} // namespace tandrel
