/*
 * Checks the catalogue as a plain value, with no network: text folding, search, lookup, building
 * from raw answers, and the JSON form. `build` turns the parts, which are device lists and loosely
 * shaped JSON, into entries whose ids join a kind and a key, and the lookups then work on those
 * entries. Building is lenient and skips what it cannot use, while `fromJSON` is strict and
 * refuses the whole catalogue over one bad entry. Many checks compare just the ids in order,
 * because order is part of the result.
 */
#include "DeviceBridge/Siri/SiriCatalog.h"

#include "CatalogIds.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <gtest/gtest.h>

using namespace tandrel;
using tandrel::test::ids;
using namespace Qt::Literals::StringLiterals;

namespace {

JSONValue json(const char* text)
{
    return JSONValue::parse(QByteArrayView(text));
}

// Sets the fields these tests depend on and leaves the rest of the record at its defaults.
PairedDevice device(QString id, QString name, DevicePlatform platform, bool hub = false)
{
    PairedDevice paired;
    paired.id = std::move(id);
    paired.name = std::move(name);
    paired.platform = platform;
    paired.hub = hub;
    return paired;
}

} // namespace

TEST(SiriCatalog, FoldsCaseMarksQuotesAndBlanksWithoutALocale)
{
    // Composed and decomposed accents must fold alike, and curly quotes become straight ones. Runs
    // of space, tab and newline shrink to one space and vanish at the ends, but a no-break space
    // and a carriage return stay. DIYARBAKIR must give a dotted i, where Turkish casing rules
    // would give a dotless one.
    const struct {
        QString text;
        QString folded;
    } cases[] {
        { u"  Living   Room\u2019s  Lamp "_s, u"living room's lamp"_s },
        { u"\u2018Den\u2019"_s, u"'den'"_s },
        { u"Caf\u00E9"_s, u"cafe"_s },
        { u"CAFE\u0301"_s, u"cafe"_s },
        { u"\u00C9COLE"_s, u"ecole"_s },
        { u"DIYARBAKIR"_s, u"diyarbakir"_s },
        { u"Desk\tLamp\nTwo"_s, u"desk lamp two"_s },
        { u"Desk\u00A0Lamp"_s, u"desk\u00A0lamp"_s },
        { u"Desk\rLamp"_s, u"desk\rlamp"_s },
        { u" \t\n "_s, QString() },
        { u"\U0001F600 Fan"_s, u"\U0001F600 fan"_s },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SiriCatalog::fold(c.text), c.folded) << c.text.toStdString();
}

TEST(SiriCatalog, MatchingTakesTheFirstPassThatFindsAnything)
{
    // The speaker "Desk" is a trap: it equals the query "desk" exactly, so if kinds were filtered
    // after matching, it would end the search before "Desk Lamp" was found.
    const SiriCatalog catalog({
        { CatalogKind::speaker, u"desk"_s, u"Desk"_s },
        { CatalogKind::accessory, u"a1"_s, u"Desk Lamp"_s },
        { CatalogKind::accessory, u"a2"_s, u"Lamp"_s },
        { CatalogKind::accessory, u"a3"_s, u"Fan"_s },
    }, 1);
    // The passes run from strict to loose. "lamp" equals one name, so "Desk Lamp" is left out;
    // "la" starts that same name; "amp" is merely contained, so both lamps come back. "lamp desk"
    // matches by its words in any order, but each word must be found, so "lamp chair" gives
    // nothing. A query that folds to nothing lists the whole kind.
    const struct {
        QString query;
        QStringList found;
    } cases[] {
        { u"lamp"_s, { u"accessory:a2"_s } },
        { u"  LAMP "_s, { u"accessory:a2"_s } },
        { u"la"_s, { u"accessory:a2"_s } },
        { u"amp"_s, { u"accessory:a1"_s, u"accessory:a2"_s } },
        { u"desk"_s, { u"accessory:a1"_s } },
        { u"lamp desk"_s, { u"accessory:a1"_s } },
        { u"lamp chair"_s, {} },
        { QString(), { u"accessory:a1"_s, u"accessory:a2"_s, u"accessory:a3"_s } },
        { u" \t "_s, { u"accessory:a1"_s, u"accessory:a2"_s, u"accessory:a3"_s } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(catalog.matching(c.query, CatalogKind::accessory)), c.found) << c.query.toStdString();
    EXPECT_TRUE(catalog.matching(u"lamp"_s, CatalogKind::scene).empty());
}

TEST(SiriCatalog, LooksUpByKindIdAndOtherDevices)
{
    // The values are kind, key, name, detail, ref, on and the mark for this device. The last
    // speaker repeats an earlier key under another name, to show which of the two survives.
    const SiriCatalog catalog({
        { CatalogKind::device, u"me"_s, u"Phone"_s, std::nullopt, std::nullopt, std::nullopt, true },
        { CatalogKind::speaker, u"kitchen"_s, u"Kitchen"_s },
        { CatalogKind::device, u"mac"_s, u"Mac"_s },
        { CatalogKind::speaker, u"kitchen"_s, u"Second"_s },
    }, 5);
    EXPECT_EQ(ids(catalog.items()), (QStringList { u"device:me"_s, u"speaker:kitchen"_s, u"device:mac"_s }))
        << "a repeated id keeps its first entry";
    EXPECT_EQ(ids(catalog.items(CatalogKind::device)), (QStringList { u"device:me"_s, u"device:mac"_s }));
    // Leaves out the marked device and also entries of other kinds.
    EXPECT_EQ(ids(catalog.otherDevices()), QStringList { u"device:mac"_s });
    ASSERT_NE(catalog.item(u"speaker:kitchen"_s), nullptr);
    EXPECT_EQ(catalog.item(u"speaker:kitchen"_s)->name(), u"Kitchen"_s);
    EXPECT_EQ(catalog.item(u"speaker:kitchen"_s)->ref(), u"Kitchen"_s) << "the ref defaults to the name";
    // Lookup compares ids exactly and does not fold them, so a caller must pass the key in its
    // stored form. An unknown id gives a null pointer.
    EXPECT_EQ(catalog.item(u"speaker:Kitchen"_s), nullptr);
    // The key is joined on unchanged, slash and dot included.
    EXPECT_EQ(CatalogItem::id(CatalogKind::tvApp, u"den/com.tv"_s), u"tv_app:den/com.tv"_s);
}

TEST(SiriCatalog, BuildsEachKindOfEntryFromItsAnswer)
{
    SiriCatalog::Parts parts;
    parts.devices = DeviceList { u"me"_s,
                                 { device(u"me"_s, u"My Phone"_s, DevicePlatform::ios),
                                   device(u"pad"_s, u"Pad"_s, DevicePlatform::ipados),
                                   device(u"mac"_s, u"Studio"_s, DevicePlatform::macos, true),
                                   device(u"odd"_s, u"Odd"_s, DevicePlatform::unknown) } };
    // A speaker may be a string or an object with a name. The empty names, the object without a
    // name and the number are skipped, which leaves Kitchen and Den.
    parts.speakers = json(R"({"speakers":["Kitchen",{"name":"Den"},"",{"name":""},{"id":"x"},7]})");
    parts.speakersOn = u"mac"_s;
    // Here the homes come as a bare array, while a later test wraps them under "homes". Rooms and
    // scenes need both an id and a name, and the string among the homes is passed over. The
    // accessory a3 stays although its characteristics are not an object.
    parts.home = json(R"([{"rooms":[{"id":"r1","name":"Hall"},{"id":"r2","name":""},{"name":"No id"}],
        "accessories":[{"id":"a1","name":"Lamp","room":"r1","characteristics":{"powerState":true}},
                       {"id":"a2","name":"Plug","room":"r9"},
                       {"id":"a3","name":"Fan","characteristics":5}],
        "scenes":[{"id":"s1","name":"Evening"},{"id":"s2"}]},
        "not a home"])");
    parts.homeOn = u"pad"_s;
    // The TV's name is all that is known, so its folded form becomes the key and the name itself
    // the ref.
    parts.tvs = json(R"(["Den"])");
    // Each app answer is paired with the name of its TV, which ends up as both the detail and the
    // `on` of the app. The app without a name is dropped.
    parts.tvApps = { { u"Den"_s, json(R"({"apps":[{"id":"com.tv","name":"TV"},{"name":"Arcade Game"},{"id":"x"}]})") } };
    parts.scripts = json(R"({"scripts":[{"name":"Backup"}]})");
    parts.scriptsOn = u"mac"_s;

    const SiriCatalog catalog = SiriCatalog::build(parts, 1234);
    EXPECT_EQ(catalog.updatedAt(), 1234);
    // Entries come out grouped in this order whatever the order of the parts. Names used as keys
    // are folded, as in "kitchen", while ids are kept as given. Lamp's room r1 resolves to "Hall",
    // Plug's unknown r9 stays as it is, and Fan has no room and so no detail.
    const std::vector<CatalogItem> expected {
        { CatalogKind::device, u"me"_s, u"My Phone"_s, u"Phone"_s, u"me"_s, std::nullopt, true },
        { CatalogKind::device, u"pad"_s, u"Pad"_s, u"Tablet"_s, u"pad"_s },
        { CatalogKind::device, u"mac"_s, u"Studio"_s, u"Computer, home hub"_s, u"mac"_s },
        { CatalogKind::device, u"odd"_s, u"Odd"_s, u"Device"_s, u"odd"_s },
        { CatalogKind::speaker, u"kitchen"_s, u"Kitchen"_s, u"Speaker"_s, u"Kitchen"_s, u"mac"_s },
        { CatalogKind::speaker, u"den"_s, u"Den"_s, u"Speaker"_s, u"Den"_s, u"mac"_s },
        { CatalogKind::room, u"r1"_s, u"Hall"_s, u"Room"_s, u"r1"_s, u"pad"_s },
        { CatalogKind::accessory, u"a1"_s, u"Lamp"_s, u"Hall"_s, u"a1"_s, u"pad"_s },
        { CatalogKind::accessory, u"a2"_s, u"Plug"_s, u"r9"_s, u"a2"_s, u"pad"_s },
        { CatalogKind::accessory, u"a3"_s, u"Fan"_s, std::nullopt, u"a3"_s, u"pad"_s },
        { CatalogKind::scene, u"s1"_s, u"Evening"_s, u"Home scene"_s, u"s1"_s, u"pad"_s },
        { CatalogKind::tv, u"den"_s, u"Den"_s, u"TV box"_s, u"Den"_s },
        { CatalogKind::tvApp, u"den/com.tv"_s, u"TV"_s, u"Den"_s, u"com.tv"_s, u"Den"_s },
        { CatalogKind::tvApp, u"den/Arcade Game"_s, u"Arcade Game"_s, u"Den"_s, u"Arcade Game"_s, u"Den"_s },
        { CatalogKind::script, u"backup"_s, u"Backup"_s, u"Saved script"_s, u"Backup"_s, u"mac"_s },
    };
    // Comparing ids first tells a missing or misplaced entry apart from one whose other fields
    // differ.
    EXPECT_EQ(ids(catalog.items()), ids(expected));
    EXPECT_EQ(catalog.items(), expected);
}

// Each case changes the parts a little and names the ids that must come out.
TEST(SiriCatalog, BuildKeepsOnlyWhatItShould)
{
    // Each home has the room r1, so "room:r1" appears in the expected ids even when no accessory
    // is kept.
    const auto withHome = [](const char* accessories) {
        SiriCatalog::Parts parts;
        parts.home = json((R"({"homes":[{"rooms":[{"id":"r1","name":"Hall"}],"accessories":)"_ba + accessories + "}]}")
                              .constData());
        return parts;
    };
    const auto withSpeakers = [](const char* answer) {
        SiriCatalog::Parts parts;
        parts.speakers = json(answer);
        return parts;
    };
    // No TV list is given, which shows that app entries do not depend on a matching TV entry.
    const auto withTVApps = [](const char* apps) {
        SiriCatalog::Parts parts;
        parts.tvApps = { { u"Den TV"_s, json(apps) } };
        return parts;
    };
    // For characteristics it is the presence of the power state that counts, not its value: false
    // keeps the accessory. An empty object or one with just brightness drops it, yet an accessory
    // with no characteristics at all stays. An id must be a string, so the number 5 does not count
    // as one.
    const struct {
        const char* name;
        SiriCatalog::Parts parts;
        QStringList ids;
    } cases[] {
        { "speakers that differ in case keep the first", withSpeakers(R"(["Kitchen","kitchen"])"), { u"speaker:kitchen"_s } },
        { "speakers as a bare array", withSpeakers(R"(["A",{"name":"B"}])"), { u"speaker:a"_s, u"speaker:b"_s } },
        { "speakers under another key", withSpeakers(R"({"names":["A"]})"), {} },
        { "speakers whose key holds no array", withSpeakers(R"({"speakers":"A"})"), {} },
        { "speakers as a text", withSpeakers(R"("A")"), {} },
        { "locks, garage doors, alarms and doors stay out",
          withHome(R"([{"id":"l","name":"Front","category":"lock"},{"id":"g","name":"G","category":"garageDoorOpener"},
                      {"id":"s","name":"S","category":"securitySystem"},{"id":"d","name":"D","category":"door"},
                      {"id":"b","name":"Bulb","category":"lightbulb"}])"),
          { u"room:r1"_s, u"accessory:b"_s } },
        { "only switchable characteristics stay",
          withHome(R"([{"id":"dim","name":"Dim","characteristics":{"brightness":50}},{"id":"none","name":"N","characteristics":{}},
                      {"id":"on","name":"On","characteristics":{"powerState":false}},{"id":"bare","name":"Bare"}])"),
          { u"room:r1"_s, u"accessory:on"_s, u"accessory:bare"_s } },
        { "accessories without an id or a name stay out",
          withHome(R"([{"name":"No id"},{"id":"x","name":""},{"id":5,"name":"Num"},"text"])"), { u"room:r1"_s } },
        { "a TV app list as a bare array", withTVApps(R"([{"name":"Music"}])"), { u"tv_app:den tv/Music"_s } },
        { "a TV app answer of another shape", withTVApps(R"("Music")"), {} },
        { "nothing at all", SiriCatalog::Parts {}, {} },
    };
    // Entries are told apart by id, so "Kitchen" and "kitchen" fold to one key and the later one
    // is lost.
    for (const auto& c : cases)
        EXPECT_EQ(ids(SiriCatalog::build(c.parts, 7).items()), c.ids) << c.name;

    const SiriCatalog roomDetail = SiriCatalog::build(withHome(R"([{"id":"a","name":"A","room":"r1"},{"id":"b","name":"B","room":"r7"}])"), 7);
    // The size is asserted first because the next lines index into the list.
    ASSERT_EQ(roomDetail.items(CatalogKind::accessory).size(), 2u);
    EXPECT_EQ(roomDetail.items(CatalogKind::accessory)[0].detail(), u"Hall"_s);
    EXPECT_EQ(roomDetail.items(CatalogKind::accessory)[1].detail(), u"r7"_s) << "an unknown room id is the detail itself";

    // Taken as a copy, since the catalogue it comes from is a temporary that is gone after this
    // line.
    const CatalogItem app = SiriCatalog::build(withTVApps(R"({"apps":[{"name":"Arcade Game"}]})"), 7).items().at(0);
    EXPECT_EQ(app.id(), u"tv_app:den tv/Arcade Game"_s);
    EXPECT_EQ(app.ref(), u"Arcade Game"_s);
    EXPECT_EQ(app.on(), u"Den TV"_s);

    // Having no parts is not an error: the catalogue is empty but still carries its time.
    const SiriCatalog empty = SiriCatalog::build({}, 99);
    EXPECT_TRUE(empty.items().empty());
    EXPECT_EQ(empty.updatedAt(), 99);
}

TEST(SiriCatalog, ADeviceListWithoutThisDeviceMarksNone)
{
    SiriCatalog::Parts parts;
    // "gone" matches neither listed device, so no entry may be marked, not even the first one.
    parts.devices = DeviceList { u"gone"_s, { device(u"a"_s, u"A"_s, DevicePlatform::ios), device(u"b"_s, u"B"_s, DevicePlatform::macos) } };
    const SiriCatalog catalog = SiriCatalog::build(parts, 1);
    for (const CatalogItem& item : catalog.items())
        EXPECT_FALSE(item.isThisDevice()) << item.id().toStdString();
    // With devices as the sole kind and none of them marked, filtering must remove nothing.
    EXPECT_EQ(catalog.otherDevices(), catalog.items());
    EXPECT_EQ(catalog.otherDevices().size(), 2u);
}

TEST(SiriCatalog, RoundTripsThroughJSONAndRefusesABrokenOne)
{
    // The entries cover a marked device, one with `on` set and one with bare defaults; the half in
    // the time must survive the round trip too.
    const SiriCatalog catalog({
        { CatalogKind::device, u"me"_s, u"Phone"_s, u"Phone"_s, u"me"_s, std::nullopt, true },
        { CatalogKind::tvApp, u"den/x"_s, u"X"_s, u"Den"_s, u"x"_s, u"Den"_s },
        { CatalogKind::script, u"s"_s, u"S"_s },
    }, 1700000000.5);
    EXPECT_EQ(SiriCatalog::fromJSON(catalog.toJSON()), catalog);
    // The ref is written even though it was defaulted from the name, because reading requires it.
    EXPECT_EQ(JSCompatibleJSON::stringify(catalog.items()[2].toJSON()), R"({"id":"script:s","kind":"script","name":"S","ref":"S"})")
        << "absent detail, on and isThisDevice are left out";
    EXPECT_EQ(JSCompatibleJSON::stringify(catalog.items()[0].toJSON()),
              R"({"detail":"Phone","id":"device:me","isThisDevice":true,"kind":"device","name":"Phone","ref":"me"})");

    // Each text breaks one rule: a missing items list or time, then an entry without its id, kind,
    // name or ref, then an unknown kind. In the "lamp" case the first entry is good, so skipping
    // the bad one would be wrong. The last shows that kinds are matched with their case.
    const char* broken[] {
        R"({"items":[]})",
        R"({"updatedAt":1})",
        R"({"items":[{"kind":"tv","name":"T","ref":"T"}],"updatedAt":1})",
        R"({"items":[{"id":"tv:t","name":"T","ref":"T"}],"updatedAt":1})",
        R"({"items":[{"id":"tv:t","kind":"tv","ref":"T"}],"updatedAt":1})",
        R"({"items":[{"id":"tv:t","kind":"tv","name":"T"}],"updatedAt":1})",
        R"({"items":[{"id":"tv:t","kind":"tv","name":"T","ref":"T"},{"id":"x:t","kind":"lamp","name":"T","ref":"T"}],"updatedAt":1})",
        R"({"items":[{"id":"tv:t","kind":"TV","name":"T","ref":"T"}],"updatedAt":1})",
    };
    for (const char* text : broken)
        EXPECT_THROW(SiriCatalog::fromJSON(json(text)), DecodingError) << text;
    // A null detail reads the same as an absent one, and the stored id "tv:t" equals the one
    // formed from the kind and the key "t".
    EXPECT_EQ(SiriCatalog::fromJSON(json(R"({"items":[{"id":"tv:t","kind":"tv","name":"T","ref":"T","detail":null}],"updatedAt":2})")),
              SiriCatalog({ { CatalogKind::tv, u"t"_s, u"T"_s } }, 2));
}
