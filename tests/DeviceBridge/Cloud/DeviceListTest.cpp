#include "DeviceBridge/Cloud/DeviceList.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

PairedDevice named(const char* id, const char* name)
{
    PairedDevice device;
    device.id = QString::fromUtf8(id);
    device.name = QString::fromUtf8(name);
    return device;
}

QStringList idsOf(const std::vector<PairedDevice>& devices)
{
    QStringList ids;
    for (const PairedDevice& device : devices)
        ids << device.id;
    return ids;
}

} // namespace

TEST(DeviceList, OthersAreSortedByNameIgnoringCaseAndKeepTheServicesOrderForEqualNames)
{
    const DeviceList list { "me", { named("me", "Zed"), named("b", "beta"), named("A1", "Alpha"), named("a2", "alpha"),
                                    named("m10", "Mac 10"), named("m9", "Mac 9"), named("me", "Second me") } };
    EXPECT_EQ(list.thisDevice()->name, "Zed") << "the first of two listings of this device";
    EXPECT_EQ(idsOf(list.others()), (QStringList { "A1", "a2", "b", "m10", "m9" }));

    const DeviceList stranger { "gone", { named("a", "A"), named("b", "B") } };
    EXPECT_FALSE(stranger.thisDevice());
    EXPECT_EQ(idsOf(stranger.others()), (QStringList { "a", "b" }));

    const DeviceList empty = DeviceList::fromJSON(JSONValue::parse(QByteArrayView(R"({"self":"me","devices":[]})")));
    EXPECT_FALSE(empty.thisDevice());
    EXPECT_TRUE(empty.others().empty());
}

TEST(DeviceList, FailsAsAWhole)
{
    const char* bad[] = {
        R"({"devices":[]})",
        R"({"self":null,"devices":[]})",
        R"({"self":"me","devices":{}})",
        R"({"self":"me","devices":[{"id":"x"}]})",
    };
    for (const char* text : bad)
        EXPECT_THROW(DeviceList::fromJSON(JSONValue::parse(QByteArrayView(text))), DecodingError) << text;
}
