#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QString>

#include <map>

namespace tandrel {

// The JSON result of a Mac facility's record, as its own encoding writes it.
template <class Record>
JSONValue jsonValue(const Record& record)
{
    return record.toJSON();
}

// Flags by name, such as the switches a system change applied.
JSONValue jsonValue(const std::map<QString, bool>& flags);

} // namespace tandrel
