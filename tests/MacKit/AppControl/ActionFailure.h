#pragma once

#include "MacKit/Actions/ActionError.h"
#include "support/Await.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tandrel::test {

// The sentence of the ActionError a task ends with; "no failure" when it succeeds.
template <typename T>
QString actionFailure(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const ActionError& error) {
        return error.message();
    }
    return QStringLiteral("no failure");
}

} // namespace tandrel::test
