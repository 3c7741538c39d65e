#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace tandrel {

// Read access to the Messages history: runs one read-only statement and gives its rows in order,
// each keyed by the statement's column aliases.
class ChatStore {
public:
    virtual ~ChatStore() = default;
    virtual QCoro::Task<std::vector<JSONObject>> rows(QString statement) = 0;
};

} // namespace tandrel
