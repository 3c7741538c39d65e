#include "DeviceBridge/Cloud/DeviceList.h"

#include "DeviceBridge/Model/JSONRecord.h"

#include <QCollator>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

std::optional<PairedDevice> DeviceList::thisDevice() const
{
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [this](const PairedDevice& device) { return device.id == selfID; });
    if (found == devices.end())
        return std::nullopt;
    return *found;
}

std::vector<PairedDevice> DeviceList::others() const
{
    std::vector<PairedDevice> list;
    std::copy_if(devices.begin(), devices.end(), std::back_inserter(list),
                 [this](const PairedDevice& device) { return device.id != selfID; });
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    std::stable_sort(list.begin(), list.end(), [&collator](const PairedDevice& a, const PairedDevice& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return list;
}

DeviceList DeviceList::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    return {
        record.required<QString>(u"self"_s),
        record.required<std::vector<PairedDevice>>(u"devices"_s),
    };
}

} // namespace tandrel
