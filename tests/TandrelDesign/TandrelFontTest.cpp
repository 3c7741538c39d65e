/*
 * Checks that the font builders give the intended face, size and weight, and that text a face
 * cannot draw gets a system font instead. Most checks rest on faceOf(), which reads the PostScript
 * name from the font Qt actually resolved, so a silent substitution shows up as a different name.
 * Emboldening is judged by the ink a rendered text leaves. Font registration and the audit
 * counters last for the whole process, so the audit test compares snapshots and the missing-bundle
 * test runs in a child process.
 */
#include "TandrelDesign/TandrelFont.h"

#include "TandrelDesign/TandrelFontAudit.h"
#include "TandrelDesign/TandrelType.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using TandrelFont::TextStyle;
using TandrelFont::TextWeight;
using TandrelFont::Weight;

QString bundledFile(const QString& face)
{
    // The path points into Qt's resource system, so a QRawFont made from it reads the file itself
    // without going through the registered fonts. The file has to be named exactly like its face.
    return QStringLiteral(":/Shared_TandrelDesign.bundle/Fonts/%1.ttf").arg(face);
}

// Name ID 6 of a font's name table: its PostScript name.
QString postScriptName(const QRawFont& font)
{
    const QByteArray table = font.fontTable("name");
    // Font tables are big-endian. Offsets passed here must already be known to lie inside the
    // table: the size test below covers the 6-byte header, and the loop condition covers each
    // record.
    const auto u16 = [&](qsizetype at) { return qFromBigEndian<quint16>(table.constData() + at); };
    if (table.size() < 6)
        return {};
    const int count = u16(2);
    const int strings = u16(4);
    // Records are 12 bytes each and follow the header. The loop stops at the stated count or at
    // the last record that fits whole: a 30-byte table ends after two, since 6 + 12 * 2 is 30,
    // even if the count says more.
    for (int i = 0; i < count && 6 + 12 * (i + 1) <= table.size(); ++i) {
        const qsizetype record = 6 + 12 * i;
        if (u16(record + 6) != 6)
            continue;
        const int platform = u16(record);
        // The stored offset is relative to the string area, not to the table. A range that runs
        // past the end is shortened by mid() rather than read out of bounds.
        const QByteArray bytes = table.mid(strings + u16(record + 10), u16(record + 8));
        // Platform 1 stores one byte per character; the others are decoded as big-endian UTF-16
        // below. The first record with the right ID decides, whichever platform it belongs to.
        if (platform == 1)
            return QString::fromLatin1(bytes);
        QString name;
        // Takes whole pairs only, so an odd last byte is dropped: five bytes give two characters.
        for (qsizetype at = 0; at + 1 < bytes.size(); at += 2)
            name.append(QChar(qFromBigEndian<quint16>(bytes.constData() + at)));
        return name;
    }
    return {};
}

QString faceOf(const QFont& font)
{
    // Going through QRawFont makes Qt resolve the request, so the answer is the face that would be
    // drawn and not the family that was asked for.
    return postScriptName(QRawFont::fromFont(font));
}

bool isDesignFace(const QFont& font)
{
    const QString face = faceOf(font);
    return std::find(TandrelFontFiles::all.begin(), TandrelFontFiles::all.end(), face) != TandrelFontFiles::all.end();
}

TEST(TandrelFont, RegistersTheThreeFacesOnce)
{
    // Both calls must report success, so a caller may register again without having to know
    // whether it was done before.
    EXPECT_TRUE(TandrelFont::registerFonts());
    EXPECT_TRUE(TandrelFont::registerFonts());
    // Application fonts are numbered from 0: a second registration would have made a fourth.
    for (int id = 0; id < int(TandrelFontFiles::all.size()); ++id)
        EXPECT_FALSE(QFontDatabase::applicationFontFamilies(id).isEmpty()) << id;
    // An unknown id gives an empty list. This holds only while nothing else in the process has
    // added an application font.
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(int(TandrelFontFiles::all.size())).isEmpty());
}

TEST(TandrelFont, EachFileIsNamedForItsFaceAndEachBuilderResolvesToIt)
{
    for (const QString& face : TandrelFontFiles::all) {
        // Loaded straight from the file, which checks the file's own name apart from the builders.
        // The pixel size has no bearing on the name table.
        const QRawFont raw(bundledFile(face), 17);
        ASSERT_TRUE(raw.isValid()) << qPrintable(face);
        EXPECT_EQ(postScriptName(raw), face);
    }
    struct Row {
        const char* name;
        QFont font;
        const QString& face;
    };
    // The semibold text row expects the medium face, as there is no heavier sans file to choose.
    const Row rows[] = {
        {"display", TandrelFont::display(17, Weight::semibold, TextStyle::title2), TandrelFontFiles::serif},
        {"text regular", TandrelFont::text(13, TextWeight::regular, TextStyle::body), TandrelFontFiles::text},
        {"text medium", TandrelFont::text(13, TextWeight::medium, TextStyle::body), TandrelFontFiles::textMedium},
        {"text semibold", TandrelFont::text(13, TextWeight::semibold, TextStyle::body), TandrelFontFiles::textMedium},
        {"label", TandrelFont::label(12, TextStyle::caption), TandrelFontFiles::textMedium},
        {"title", TandrelFont::title(), TandrelFontFiles::serif},
        {"headline", TandrelFont::headline(), TandrelFontFiles::serif},
        {"callout", TandrelFont::callout(), TandrelFontFiles::text},
        {"caption", TandrelFont::caption(), TandrelFontFiles::text},
        {"button", TandrelFont::button(), TandrelFontFiles::textMedium},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(faceOf(row.font), row.face);
        // The medium file is drawn as it is, never emboldened from the regular one.
        EXPECT_FALSE(row.font.bold());
    }
    EXPECT_EQ(TandrelFont::title().pixelSize(), 28);
    EXPECT_EQ(TandrelFont::headline().pixelSize(), 21);
    EXPECT_EQ(TandrelFont::button().pixelSize(), 13);
    EXPECT_EQ(TandrelFont::serifFace(99), TandrelFontFiles::serif);
}

TEST(TandrelFont, LabelsAreNeverBelowEleven)
{
    // The floor raises 8 to 11, leaves 11 alone and passes 14 through.
    const std::pair<double, int> sizes[] = {{8, 11}, {11, 11}, {14, 14}};
    for (const auto& [asked, given] : sizes)
        EXPECT_EQ(TandrelFont::label(asked, TextStyle::caption).pixelSize(), given) << asked;
}

TEST(TandrelFont, TextStylesTakeTheirSizeAndFace)
{
    struct Row {
        TextStyle style;
        TextWeight weight;
        int size;
        const QString& face;
    };
    // The style decides between serif and sans, and the weight only picks among the sans files:
    // title2 at medium is still the serif. Headline gets the medium file even when regular is
    // asked for. The floor of 11 belongs to labels, so footnote and both captions stay at 10.
    const Row rows[] = {
        {TextStyle::largeTitle, TextWeight::regular, 26, TandrelFontFiles::serif},
        {TextStyle::title, TextWeight::regular, 22, TandrelFontFiles::serif},
        {TextStyle::title2, TextWeight::medium, 17, TandrelFontFiles::serif},
        {TextStyle::title3, TextWeight::regular, 15, TandrelFontFiles::serif},
        {TextStyle::headline, TextWeight::regular, 13, TandrelFontFiles::textMedium},
        {TextStyle::subheadline, TextWeight::regular, 11, TandrelFontFiles::text},
        {TextStyle::body, TextWeight::regular, 13, TandrelFontFiles::text},
        {TextStyle::body, TextWeight::semibold, 13, TandrelFontFiles::textMedium},
        {TextStyle::callout, TextWeight::regular, 12, TandrelFontFiles::text},
        {TextStyle::footnote, TextWeight::regular, 10, TandrelFontFiles::text},
        {TextStyle::caption, TextWeight::regular, 10, TandrelFontFiles::text},
        {TextStyle::caption2, TextWeight::medium, 10, TandrelFontFiles::textMedium},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.style));
        // Passing a text that the face can draw must give the same result as passing none.
        for (const QFont& font : {TandrelFont::style(row.style, row.weight),
                                  TandrelFont::style(row.style, row.weight, QStringLiteral("Plain words"))}) {
            EXPECT_EQ(font.pixelSize(), row.size);
            EXPECT_EQ(faceOf(font), row.face);
        }
    }
}

// A character none of the faces has.
const QString uncovered = QString::fromUtf8("中");

TEST(TandrelFont, CoverageIgnoresLineBreaksAndKnowsOnlyTheThreeFaces)
{
    // A face need not have glyphs for tabs and line separators. If they counted as missing, a text
    // with several lines would fall back to the system font although its letters can be drawn.
    const QString breaks = QString::fromUtf8("\t\n\r\v\f\u0085\u2028\u2029\t");
    for (const QString& face : TandrelFontFiles::all) {
        SCOPED_TRACE(qPrintable(face));
        EXPECT_TRUE(TandrelFont::covers(QString(), face));
        EXPECT_TRUE(TandrelFont::covers(breaks, face));
        EXPECT_TRUE(TandrelFont::covers(QStringLiteral("Line one\n\tline two"), face));
        EXPECT_FALSE(TandrelFont::covers(uncovered, face));
        // One missing character makes the whole text uncovered; there is no partial answer.
        EXPECT_FALSE(TandrelFont::covers(QStringLiteral("ab") + uncovered, face));
    }
    // An unknown face covers nothing, not even the empty text that every known face covers above.
    // The next line uses a family name without its weight part, which is not a face name either.
    EXPECT_FALSE(TandrelFont::covers(QString(), QStringLiteral("Unknown-Face")));
    EXPECT_FALSE(TandrelFont::covers(QStringLiteral("a"), QStringLiteral("QuorvaSans")));
    // A code point beyond the basic plane is looked up whole, not as two halves.
    EXPECT_FALSE(TandrelFont::covers(QString::fromUtf8("\U0001F600"), TandrelFontFiles::text));
}

void expectSystem(const QFont& font, int size, QFont::Weight weight, QFont::StyleHint hint)
{
    // The fallback must not resolve to a bundled face, yet it keeps the size, weight and kind of
    // the font it stands in for.
    EXPECT_FALSE(isDesignFace(font)) << qPrintable(faceOf(font));
    EXPECT_EQ(font.pixelSize(), size);
    EXPECT_EQ(font.weight(), weight);
    EXPECT_EQ(font.styleHint(), hint);
}

TEST(TandrelFont, TextTheFaceCannotDrawGetsTheSystemFontOfItsKind)
{
    // The weight follows the face being replaced, not the weight asked for: hero and body below
    // both ask for medium and come back as Light and Normal, while headline asks for regular and
    // comes back as Medium.
    expectSystem(TandrelFont::style(TextStyle::title, TextWeight::regular, uncovered), 22, QFont::Light, QFont::Serif);
    expectSystem(TandrelFont::style(TextStyle::body, TextWeight::regular, uncovered), 13, QFont::Normal,
                 QFont::AnyStyle);
    expectSystem(TandrelFont::style(TextStyle::headline, TextWeight::regular, uncovered), 13, QFont::Medium,
                 QFont::AnyStyle);
    expectSystem(TandrelFont::role(TandrelType::hero, Weight::medium, uncovered), 26, QFont::Light, QFont::Serif);
    expectSystem(TandrelFont::role(TandrelType::body, Weight::medium, uncovered), 13, QFont::Normal, QFont::AnyStyle);
    // The serif fallback really is a serif the platform has, not the general sans.
    const QFont serif = TandrelFont::style(TextStyle::title, TextWeight::regular, uncovered);
    // QFontInfo reports the family that was really matched, so a serif hint the platform ignored
    // would show here.
    EXPECT_NE(QFontInfo(serif).family(), QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family());
}

// A lower-case letter the face draws while it lacks the capital: a label shows the capital.
std::optional<char32_t> lowerWithoutItsCapital()
{
    const QRawFont medium(bundledFile(TandrelFontFiles::textMedium), 17);
    // Searches from "a" to the end of the basic plane, so the test does not depend on one
    // particular letter being absent from the file.
    for (char32_t c = 0x61; c < 0x10000; ++c) {
        const char32_t upper = QChar::toUpper(c);
        // Characters without a single-character capital map to themselves and are skipped, since
        // upper-casing would not change what has to be drawn.
        if (upper != c && medium.supportsCharacter(c) && !medium.supportsCharacter(upper))
            return c;
    }
    return std::nullopt;
}

TEST(TandrelFont, LabelsTestTheUpperCasedText)
{
    const std::optional<char32_t> letter = lowerWithoutItsCapital();
    ASSERT_TRUE(letter) << "the medium face has a capital for every lower-case letter it draws";
    const QString text = QString::fromUcs4(&*letter, 1);
    // The letter as typed is covered, so the fallback expected next can only come from testing its
    // capital. The label asks for 8 and still gets 11, which shows that the floor applies to the
    // fallback too.
    EXPECT_TRUE(TandrelFont::covers(text, TandrelFontFiles::textMedium));
    expectSystem(TandrelFont::label(8, TextStyle::caption, text), 11, QFont::Medium, QFont::AnyStyle);
    expectSystem(TandrelFont::role(TandrelType::eyebrow, Weight::medium, text), 12, QFont::Medium, QFont::AnyStyle);
    EXPECT_EQ(faceOf(TandrelFont::label(8, TextStyle::caption, QStringLiteral("agent"))), TandrelFontFiles::textMedium);
}

TEST(TandrelFont, RolesBuildFromTheirFace)
{
    const QFont eyebrow = TandrelFont::role(TandrelType::eyebrow, Weight::semibold);
    EXPECT_EQ(faceOf(eyebrow), TandrelFontFiles::textMedium);
    EXPECT_EQ(eyebrow.pixelSize(), 12);
    const QFont headline = TandrelFont::role(TandrelType::headline, Weight::medium);
    EXPECT_EQ(faceOf(headline), TandrelFontFiles::serif);
    EXPECT_EQ(headline.pixelSize(), 21);
    // Unlike TandrelFont::button(), which gives the medium face, the button role builds from the
    // regular one even when semibold is asked for.
    EXPECT_EQ(faceOf(TandrelFont::role(TandrelType::button, Weight::semibold)), TandrelFontFiles::text);
    EXPECT_EQ(faceOf(TandrelFont::role(TandrelType::body, Weight::medium, QStringLiteral("Hello"))),
              TandrelFontFiles::text);

    // These two roles differ only in size, 9 against 40. The equal fonts below show that a mono
    // role ignores its size, and the last comparison shows that it ignores the text's coverage as
    // well.
    const TandrelTypeRole small{QStringLiteral("code"), 9, TandrelTypeRole::Face::mono, 1, 0};
    const TandrelTypeRole large{QStringLiteral("code"), 40, TandrelTypeRole::Face::mono, 1, 0};
    const QFont mono = TandrelFont::role(small, Weight::medium);
    EXPECT_EQ(mono, TandrelFont::role(large, Weight::medium));
    EXPECT_EQ(mono, TandrelFont::role(large, Weight::medium, uncovered));
    EXPECT_EQ(mono.styleHint(), QFont::Monospace);
    EXPECT_TRUE(QFontInfo(mono).fixedPitch());
}

// The ink a text leaves in a font, drawn black on white.
static long inkOf(const QFont& font, const QString& text)
{
    QImage image(640, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The y coordinate is the baseline. Ink outside the 640 by 80 image is lost, so a compared
    // text has to fit in both of its weights.
    painter.drawText(8, 56, text);
    // Painting must end before the pixels are read.
    painter.end();
    long ink = 0;
    // White adds nothing and black adds 255, so smoothed edges count in part: a gray of 200 adds
    // 55. A fully black image comes to 13,056,000, which fits even a 32-bit long.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ink += 255 - qGray(image.pixel(x, y));
    }
    return ink;
}

// Headings ask for semibold, which none of the three files has: the serif and the medium sans are
// emboldened in their own face, clearly heavier than as they come.
TEST(TandrelFont, SemiboldEmboldensTheDesignsOwnFace)
{
    const QString heading = QStringLiteral("Finish setting up");
    // The role is asked for semibold but still counts as plain here: the extra weight has to come
    // from semibold().
    for (const QFont& plain : { TandrelFont::role(TandrelType::largeTitle, TandrelFont::Weight::semibold),
             TandrelFont::text(13, TandrelFont::TextWeight::medium, TandrelFont::TextStyle::body) }) {
        SCOPED_TRACE(faceOf(plain).toStdString());
        // Without this, a system font on both sides could pass the comparison and say nothing
        // about the design's faces.
        ASSERT_TRUE(isDesignFace(plain));
        const QFont heavy = TandrelFont::semibold(plain);
        EXPECT_EQ(faceOf(heavy), faceOf(plain)) << "the same face, not a stand-in";
        // A margin of a quarter rules out small rendering differences; the strokes have to be
        // visibly thicker.
        EXPECT_GT(double(inkOf(heavy, heading)), 1.25 * double(inkOf(plain, heading)));
    }
}

TEST(TandrelFontAudit, CountsOnlyWhileItIsOn)
{
    using TandrelFontAudit::Use;
    ASSERT_FALSE(TandrelFontAudit::isOn());
    // The counters add up over the process, so only differences between snapshots mean anything.
    const QHash<QString, int> before = TandrelFontAudit::snapshot();
    TandrelFont::display(17, Weight::medium, TextStyle::title2);
    TandrelFont::style(TextStyle::title, TextWeight::regular, uncovered);
    EXPECT_EQ(TandrelFontAudit::snapshot(), before);

    TandrelFontAudit::setOn(true);
    // The two display calls differ in size but share one key, which is made of the use, the face
    // and the outcome; hence the difference of 2 below. The uncovered title is counted as a
    // display fallback because its style is a serif one.
    TandrelFont::display(17, Weight::medium, TextStyle::title2);
    TandrelFont::display(20, Weight::medium, TextStyle::title);
    TandrelFont::style(TextStyle::title, TextWeight::regular, uncovered);
    TandrelFont::label(8, TextStyle::caption, QStringLiteral("x"));
    TandrelFontAudit::setOn(false);
    // Made after switching off, so it must not count: the difference below would otherwise be 3.
    TandrelFont::display(17, Weight::medium, TextStyle::title2);

    const QHash<QString, int> after = TandrelFontAudit::snapshot();
    // A key that was never counted reads as 0, so the subtraction works whether or not the earlier
    // snapshot had it.
    EXPECT_EQ(after.value("display|WexmarrowSerif-Regular|face") - before.value("display|WexmarrowSerif-Regular|face"), 2);
    EXPECT_EQ(after.value("display|system|fallback") - before.value("display|system|fallback"), 1);
    EXPECT_EQ(after.value("label|QuorvaSans-Medium|face") - before.value("label|QuorvaSans-Medium|face"), 1);
    EXPECT_EQ(TandrelFontAudit::toRaw(Use::label), "label");
    EXPECT_EQ(TandrelFontAudit::useFromRaw("display"), Use::display);
    EXPECT_FALSE(TandrelFontAudit::useFromRaw("mono"));
}

// A build without the resource bundle still draws, in the system fonts, and says so once.
TEST(TandrelFontDeathTest, AMissingBundleFallsBackToTheSystemFonts)
{
    // The body runs in a child process, so the changed resource root cannot reach other tests.
    // GoogleTest runs suites named DeathTest first, before the tests above register fonts that a
    // forked child would inherit. The verdict travels as the exit code, since a failed expectation
    // in the child would not count in the parent. Standard error is flushed by hand because _Exit
    // skips that, and the parent matches the message there. With no bundle even empty text counts
    // as uncovered.
    EXPECT_EXIT(
        {
            TandrelFont::setResourceRoot(QDir::temp().filePath(QStringLiteral("no-design-bundle-here")));
            const bool registered = TandrelFont::registerFonts() || TandrelFont::registerFonts();
            const QFont display = TandrelFont::display(17, Weight::medium, TextStyle::title2);
            const QFont label = TandrelFont::label(8, TextStyle::caption);
            const bool system = !registered && !isDesignFace(display) && display.styleHint() == QFont::Serif
                && !isDesignFace(label) && label.pixelSize() == 11 && !TandrelFont::covers({}, TandrelFontFiles::text);
            std::fflush(stderr);
            std::_Exit(system ? 0 : 1);
        },
        testing::ExitedWithCode(0), "unable to find bundle named Shared_TandrelDesign");
}

} // namespace
