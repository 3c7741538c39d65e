/*
 * Runs the device program over an empty photo library and checks saving, listing, albums, deletion
 * and attaching photos through its jobs. A test makes the JobLink, starts the program with the
 * switches it needs and waits for hello(). Jobs go through result(), which returns the answer's
 * result and keeps the full outcome in last, and ask(), listed() and save() build on it. Photos
 * come only from save(), so a test knows the ids and their order and can compare whole listings.
 */
#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/JobKind.h"
#include "HeadlessHarness.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Makes a plain picture of the given size in memory and gives it as base64 PNG text. The buffer
// writes straight into bytes, so the data is complete once save() returns. The tests tell such
// pictures apart by size and id, so the colour doesn't matter.
QString pngBase64(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// The device program over a fresh photo library under its home, paired and linked to the service.
class PhotosEndToEndTest : public HeadlessHarness {
protected:
    PhotosEndToEndTest() { serveDevice(); }

    // Takes the switches as an argument because the last test needs Messages and AirDrop besides
    // Photos.
    void startLinked(const QString& switches) { start({ "--pair", "ABCD-2345", "--name", "Studio", "--on", switches }); }

    // Gives nothing both when no answer came and when the answer has no "result". In either case
    // last holds the outcome, so callers print it to show why a check failed.
    std::optional<JSONValue> result(JobLink& link, const JobKind& kind, JSONObject args)
    {
        const auto answer = link.ask(QStringLiteral("job-%1").arg(++jobs), kind.rawValue, std::move(args), true);
        last = outcome(answer);
        return answer ? (*answer)["result"] : std::nullopt;
    }
    std::string ask(JobLink& link, const JobKind& kind, JSONObject args)
    {
        // The returned result is dropped on purpose: result() has just set last to the outcome
        // string, which is all that is wanted here.
        result(link, kind, std::move(args));
        return last;
    }
    // The ids a listing gave, newest first, or the whole answer when it gave none.
    std::string listed(JobLink& link, JSONObject args)
    {
        const auto answer = result(link, JobKind::photosList, std::move(args));
        const auto photos = answer ? (*answer)["photos"] : std::nullopt;
        // A refusal comes back as its full text, while an empty list of photos gives "". An
        // expected "" therefore means that the job succeeded and found nothing, and a failure
        // can't pass for it.
        if (!photos || !photos->array())
            return last;
        std::string ids;
        for (const JSONValue& photo : *photos->array())
            ids += (ids.empty() ? "" : " ") + photo["id"]->string()->toStdString();
        return ids;
    }
    // Saves a picture of that size and gives its id.
    QString save(JobLink& link, QSize size, JSONObject extra = {})
    {
        extra.emplace("base64", pngBase64(size));
        const auto saved = result(link, JobKind::photosSave, std::move(extra));
        const auto id = saved ? (*saved)["id"] : std::nullopt;
        // ASSERT_TRUE can't be used in a function that returns a value, so a failed save is
        // recorded here and an empty id is returned. The test then goes on, and later checks that
        // use the id may fail as well.
        EXPECT_TRUE(id && id->string()) << last << errors.constData();
        return id && id->string() ? *id->string() : QString();
    }

    std::string last;
    int jobs = 0;
};

} // namespace

TEST_F(PhotosEndToEndTest, SavesListsAndHandsOverPhotos)
{
    JobLink link(service);
    startLinked("photos");
    ASSERT_TRUE(link.hello()) << errors.constData();
    EXPECT_TRUE(link.capabilities().contains("photos")) << link.capabilities().join(' ').toStdString();
    EXPECT_EQ(ask(link, JobKind::photosAlbums, {}), success({ { "albums", JSONArray {} } }));

    const QString wide = save(link, QSize(600, 40));
    const auto listing = result(link, JobKind::photosList, {});
    ASSERT_TRUE(listing) << last;
    const JSONValue entry = (*listing)["photos"]->array()->at(0);
    // The moment of saving isn't known to the test, so the date is taken from the entry itself and
    // the next check only asks that it can be parsed. Comparing the whole object as text also
    // catches a field too many.
    EXPECT_EQ(JSCompatibleJSON::utf8(entry),
        JSCompatibleJSON::utf8(JSONValue(JSONObject { { "id", wide }, { "date", *entry["date"] }, { "kind", "image" }, { "width", 600 },
            { "height", 40 }, { "favorite", false }, { "duration", jsonNull } })));
    EXPECT_TRUE(Args::parseDate(*entry["date"]->string())) << JSCompatibleJSON::utf8(entry).toStdString();
    EXPECT_EQ((*listing)["count"], JSONValue(1));

    const auto got = result(link, JobKind::photosGet, { { "id", wide }, { "size", "small" } });
    ASSERT_TRUE(got && (*got)["image"]) << last;
    // "/9j/" is how the first three bytes of a JPEG, FF D8 FF, look in base64. The photo was saved
    // as PNG, so it must have been converted on the way out.
    EXPECT_TRUE((*got)["image"]->string()->startsWith("/9j/"));
    EXPECT_EQ(*(*got)["mimeType"]->string(), "image/jpeg");
    EXPECT_EQ((*got)["width"], JSONValue(600)) << "the entry gives the full size";
    const QImage small = QImage::fromData(QByteArray::fromBase64((*got)["image"]->string()->toLatin1()), "JPEG");
    // At 512 wide the height is 40 × 512 / 600 = 34.13, cut to 34. Fitting 600 × 40 into that box
    // goes by the height, 34 × 600 / 40 = 510, so the expected picture is 510 × 34 and not 512 ×
    // 34.
    EXPECT_EQ(small.size(), QSize(600, 40).scaled(512, 34, Qt::KeepAspectRatio)) << "fitted into 512 × 34";

    // Saved after the wide one, so it must come first in a listing. The string below relies on
    // that order.
    const QString square = save(link, QSize(50, 50));
    const std::string both = (square + ' ' + wide).toStdString();
    // Values that can't be used, such as the media word "audio" or the date "soon", are ignored
    // and don't cause a refusal, so both photos are listed. The years 2200 and 2000 lie well on
    // either side of the time of saving, so those two rows don't depend on the clock.
    const struct {
        const char* name;
        JSONObject args;
        std::string ids;
    } cases[] = {
        { "newest first", {}, both },
        { "a limit of 1", { { "limit", 1 } }, square.toStdString() },
        { "a limit of 0 keeps all", { { "limit", 0 } }, both },
        { "favorites only", { { "favorites", true } }, "" },
        { "favorites false does not filter", { { "favorites", false } }, both },
        { "images", { { "media", "image" } }, both },
        { "videos", { { "media", "video" } }, "" },
        { "another media word does not filter", { { "media", "audio" } }, both },
        { "an unreadable since does not filter", { { "since", "soon" } }, both },
        { "a since far ahead", { { "since", "2200-01-01" } }, "" },
        { "an until long ago", { { "until", "2000-01-01" } }, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(listed(link, c.args), c.ids) << c.name << "\n" << errors.constData();
}

TEST_F(PhotosEndToEndTest, AlbumsAreMadeFoundByTitleAndFilled)
{
    JobLink link(service);
    startLinked("photos");
    ASSERT_TRUE(link.hello()) << errors.constData();
    const QString photo = save(link, QSize(20, 10));

    const auto created = result(link, JobKind::photosAlbumCreate, { { "name", "Trips" } });
    ASSERT_TRUE(created && (*created)["id"] && (*created)["id"]->string()) << last;
    const QString album = *(*created)["id"]->string();
    // Only the new album is listed. The smart album “Favorites” isn't among them, although the
    // jobs below find it by its title.
    EXPECT_EQ(ask(link, JobKind::photosAlbums, {}),
        success({ { "albums", JSONArray { JSONObject { { "id", album }, { "name", "Trips" }, { "count", 0 }, { "smart", false } } } } }));

    // The title is matched without regard to case, and the answer gives it as it was stored. Of
    // the three ids, "nobody" is unknown and 7 isn't a string. Both are passed over without an
    // error, and "added" counts only the one photo that was found.
    EXPECT_EQ(ask(link, JobKind::photosAlbumAdd, { { "album", "tRIPS" }, { "ids", JSONArray { "nobody", photo, 7 } } }),
        success({ { "added", 1 }, { "album", "Trips" } }));
    EXPECT_EQ(listed(link, { { "album", album } }), photo.toStdString());
    EXPECT_EQ(listed(link, { { "album", "Nowhere" } }),
        failure("No album named “Nowhere”. List them with photos_list_albums.", "failed"));

    // The smart album keeps itself: an addition there would answer "added" and change nothing.
    EXPECT_EQ(ask(link, JobKind::photosAlbumAdd, { { "album", "favorites" }, { "ids", JSONArray { photo } } }),
        failure("Photos can't be added to the smart album “Favorites”.", "failed"));
    EXPECT_EQ(listed(link, { { "album", "Favorites" } }), "");

    // Saved into an album found by its id.
    const QString second = save(link, QSize(8, 8), { { "album", album } });
    EXPECT_EQ(listed(link, { { "album", "Trips" } }), (second + ' ' + photo).toStdString());
}

TEST_F(PhotosEndToEndTest, RefusesWithEachTextAndSavesNothing)
{
    JobLink link(service);
    startLinked("photos");
    ASSERT_TRUE(link.hello()) << errors.constData();
    // This photo gives the deletion row something real to ask for, and it is the one photo that
    // must be left at the end.
    const QString photo = save(link, QSize(20, 10));

    const std::string badBase64 = failure("\"base64\" isn't a valid image.", "failed");
    const std::string noneFound = failure("None of those photo ids were found.", "failed");
    // "QUJD" is valid base64 for "ABC", so it gets past the decoding and is refused by the library
    // with another text than the rows above it. Adding "nobody" to “Favorites” is answered with
    // the missing ids and not with the smart album, so the ids are looked up first. An empty list
    // of ids is treated like a list in which nothing was found.
    const struct {
        const char* name;
        JobKind kind;
        JSONObject args;
        std::string answer;
    } cases[] = {
        { "no base64", JobKind::photosSave, {}, badBase64 },
        { "base64 that is a number", JobKind::photosSave, { { "base64", 5 } }, badBase64 },
        { "unpadded base64", JobKind::photosSave, { { "base64", "Q" } }, badBase64 },
        { "base64 with a line break", JobKind::photosSave, { { "base64", "QUJD\nREVG" } }, badBase64 },
        { "bytes that are no picture", JobKind::photosSave, { { "base64", "QUJD" } },
            failure("The device could not do it: The photo library can't read that image data.", "failed") },
        { "a save into an unknown album", JobKind::photosSave, { { "base64", pngBase64(QSize(4, 4)) }, { "album", "Nowhere" } },
            failure("No album named “Nowhere”. List them with photos_list_albums.", "failed") },
        { "an unknown photo", JobKind::photosGet, { { "id", "nobody" } }, failure("No photo with that id.", "failed") },
        { "no id", JobKind::photosGet, {}, failure("\"id\" is required.", "invalid_input") },
        { "no album name", JobKind::photosAlbumCreate, { { "name", "" } }, failure("\"name\" is required.", "invalid_input") },
        { "no album", JobKind::photosAlbumAdd, { { "ids", JSONArray { photo } } }, failure("\"album\" is required.", "invalid_input") },
        { "an addition of nothing found", JobKind::photosAlbumAdd, { { "album", "Favorites" }, { "ids", JSONArray { "nobody" } } }, noneFound },
        { "a deletion of nothing found", JobKind::photosDelete, { { "ids", JSONArray {} } }, noneFound },
        { "a deletion nobody here can confirm", JobKind::photosDelete, { { "ids", JSONArray { photo } } },
            failure("The photos were not deleted (the user may have said no in Apple's prompt).", "failed") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ask(link, c.kind, c.args), c.answer) << c.name << "\n" << errors.constData();
    // One listing covers all the rows: a photo saved before its unknown album was noticed would
    // show up as a second id, and a deletion carried out without consent would leave none.
    EXPECT_EQ(listed(link, {}), photo.toStdString());
    EXPECT_EQ(ask(link, JobKind::photosAlbums, {}), success({ { "albums", JSONArray {} } }));
}

TEST_F(PhotosEndToEndTest, MessagesAndAirDropAttachAnExportedPhoto)
{
    installStandins({ "osascript" });
    JobLink link(service);
    startLinked("messages,airdrop,photos");
    ASSERT_TRUE(link.hello()) << errors.constData();
    const QString photo = save(link, QSize(30, 20));

    // The job gives only the photo's id, and save() sent no file name, so the attachment's name in
    // the answer comes from the library.
    EXPECT_EQ(ask(link, JobKind::messagesSend, { { "to", "+1555" }, { "photo", photo } }),
        success({ { "sent", true }, { "to", "+1555" }, { "attachment", "IMG_0001.PNG" } }))
        << errors.constData();
    // Only one message was sent, so the whole log is a single JSON array once the newline at its
    // end is trimmed.
    const QString sent = QString::fromUtf8(readFile(standinFolder() + "/sends.jsonl")).trimmed();
    const QString copy = *JSONValue::parse(sent.toUtf8()).array()->at(5).string();
    EXPECT_TRUE(copy.startsWith(home.filePath("Pictures/.Tandrel outgoing/"))) << copy.toStdString();
    // Loading the copy shows that it is a readable picture in full size, where photosGet with
    // "small" hands out a reduced one.
    EXPECT_EQ(QImage(copy).size(), QSize(30, 20));
    // Messages sent the outbox copy, so the export is gone; so is one whose share failed.
    EXPECT_EQ(QDir(home.filePath("tmp")).entryList({ "td-photo-*" }, QDir::Dirs), QStringList {});

    EXPECT_EQ(ask(link, JobKind::airdropSend, { { "photo", photo } }), failure("AirDrop isn't available on this Mac.", "failed"));
    EXPECT_EQ(QDir(home.filePath("tmp")).entryList({ "td-photo-*" }, QDir::Dirs), QStringList {});
    // An unknown photo is reported as such, not as AirDrop being unavailable, so the photo is
    // looked up before AirDrop is tried.
    EXPECT_EQ(ask(link, JobKind::airdropSend, { { "photo", "nobody" } }), failure("No photo with that id.", "failed"));
}
