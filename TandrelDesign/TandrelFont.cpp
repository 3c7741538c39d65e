/*
 * Builds the app's fonts, choosing between the design's bundled faces and system fonts. The first
 * builder that needs a design face triggers registration, whose result is kept for the life of the
 * process. The plain builders use a design face only when all three registered; the overloads that
 * take forText first ask covers() whether the face can draw the whole text, and otherwise return a
 * system font. Those choices are reported to TandrelFontAudit, while mono() goes straight to the
 * system font unrecorded. The style and role functions work out a size and a face, then hand over
 * to display(), text() or label().
 */
#include "TandrelDesign/TandrelFont.h"

#include "TandrelDesign/TandrelFontAudit.h"
#include "TandrelDesign/TandrelType.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRawFont>
#include <QtDebug>

#include <algorithm>

namespace TandrelFont {

namespace {

using TandrelFontAudit::Use;

// The face name under which the audit counts a system font.
const QString systemFace = QStringLiteral("system");
// Raw fonts need a pixel size to load, but whether a face has a character does not depend on it.
constexpr double coverageSize = 17;

// What one registration attempt found: the family name and the raw font of each face that loaded,
// and whether all of them did. Both hashes are keyed by the face names in TandrelFontFiles.
struct Registration {
    bool registered = false;
    QHash<QString, QString> families;
    QHash<QString, QRawFont> coverage;
};

// Guards resourceRoot alone; the registration itself is protected by the static in registration().
QMutex rootLock;
QString resourceRoot = QStringLiteral(":");

Registration* registerOnce()
{
    // Kept for the process: registered fonts outlive every window.
    auto* registration = new Registration;
    // Copies the root under the lock and releases it before the slower file and font work begins.
    const QString root = [] {
        QMutexLocker locked(&rootLock);
        return resourceRoot;
    }();
    const QString bundle = root + QStringLiteral("/Shared_TandrelDesign.bundle");
    if (!QFileInfo(bundle).isDir()) {
        qWarning("unable to find bundle named Shared_TandrelDesign; the system fonts stand in");
        return registration;
    }
    const QDir fonts(bundle + QStringLiteral("/Fonts"));
    if (!fonts.exists())
        return registration;
    // One bad file clears this flag but does not stop the loop. With two of three faces loaded,
    // registered is false and the plain builders use system fonts, though covers() still answers
    // for the two.
    bool all = true;
    for (const QString& face : TandrelFontFiles::all) {
        const QString path = fonts.filePath(face + QStringLiteral(".ttf"));
        // A file that cannot be added gives the id -1, for which the family list is empty, so the
        // check below catches it.
        const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
        const QRawFont raw(path, coverageSize);
        if (families.isEmpty() || !raw.isValid()) {
            all = false;
            continue;
        }
        registration->families.insert(face, families.first());
        registration->coverage.insert(face, raw);
    }
    registration->registered = all;
    return registration;
}

const Registration& registration()
{
    // A local static is initialised once even when several threads arrive together; the others
    // wait. A root set after this point has no effect.
    static const Registration* const once = registerOnce();
    return *once;
}

// Call only once registerFonts() has returned true; otherwise the family lookup may yield an empty
// name.
QFont designFont(const QString& face, double size)
{
    QFont font(registration().families.value(face));
    // Pixel sizes are whole numbers, so 12.5 becomes 13.
    font.setPixelSize(qRound(size));
    // The medium file is a face of its own: asking for its weight keeps Qt from emboldening.
    font.setWeight(face == TandrelFontFiles::textMedium ? QFont::Medium : QFont::Normal);
    return font;
}

QFont systemFont(double size, QFont::Weight weight, QFont::StyleHint hint = QFont::AnyStyle)
{
    QFont font = QFontDatabase::systemFont(hint == QFont::Monospace ? QFontDatabase::FixedFont
                                                                    : QFontDatabase::GeneralFont);
    if (hint == QFont::Serif) {
        // With no family named, the hint picks the platform's serif.
        font.setFamily(QString());
    }
    font.setStyleHint(hint);
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    return font;
}

// A text style's size, and whether it is drawn with the serif display face instead of the text
// face.
struct StyleEntry {
    double size;
    bool title;
};

StyleEntry styleEntry(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle:
        return {26, true};
    case TextStyle::title:
        return {22, true};
    case TextStyle::title2:
        return {17, true};
    case TextStyle::title3:
        return {15, true};
    case TextStyle::subheadline:
        return {11, false};
    case TextStyle::callout:
        return {12, false};
    case TextStyle::footnote:
    case TextStyle::caption:
    case TextStyle::caption2:
        return {10, false};
    case TextStyle::headline:
    case TextStyle::body:
        break;
    }
    // Headline and body share this size; style() tells them apart by weight.
    return {13, false};
}

// Used when the serif cannot draw a text. The size comes from the style table, not from a role's
// own size, and the audit entry is marked as a fallback.
QFont serifFallback(TextStyle style)
{
    TandrelFontAudit::record(Use::display, systemFace, true);
    return systemFont(styleEntry(style).size, QFont::Light, QFont::Serif);
}

QFont textFallback(TextStyle style, QFont::Weight weight)
{
    TandrelFontAudit::record(Use::text, systemFace, true);
    return systemFont(styleEntry(style).size, weight);
}

// Characters that lay out text without needing a glyph: tab, U+000A to U+000D, next line, and the
// Unicode line and paragraph separators. Without this exemption a multi-line text could fail
// covers() for its line breaks alone.
bool isLineBreakOrTab(char32_t c)
{
    return c == U'\t' || (c >= U'\n' && c <= U'\r') || c == 0x85 || c == 0x2028 || c == 0x2029;
}

} // namespace

void setResourceRoot(const QString& root)
{
    QMutexLocker locked(&rootLock);
    resourceRoot = root;
}

bool registerFonts()
{
    return registration().registered;
}

QString serifFace(double)
{
    return TandrelFontFiles::serif;
}

// The weight and text style are accepted but unused: the serif has a single file.
QFont display(double size, Weight, TextStyle)
{
    if (!registerFonts()) {
        TandrelFontAudit::record(Use::display, systemFace, false);
        return systemFont(size, QFont::Normal, QFont::Serif);
    }
    TandrelFontAudit::record(Use::display, TandrelFontFiles::serif, false);
    return designFont(TandrelFontFiles::serif, size);
}

QFont text(double size, TextWeight weight, TextStyle)
{
    if (!registerFonts()) {
        TandrelFontAudit::record(Use::text, systemFace, false);
        const QFont::Weight system = weight == TextWeight::regular ? QFont::Normal
            : weight == TextWeight::medium                         ? QFont::Medium
                                                                   : QFont::DemiBold;
        return systemFont(size, system);
    }
    // Medium and semibold share the medium file; only the system fonts above tell them apart.
    const QString& face = weight == TextWeight::regular ? TandrelFontFiles::text : TandrelFontFiles::textMedium;
    TandrelFontAudit::record(Use::text, face, false);
    return designFont(face, size);
}

QFont label(double size, TextStyle)
{
    // Raised before either branch, so the minimum holds for design and system fonts alike: 9
    // becomes 11, 14 stays 14.
    const double raised = std::max(11.0, size);
    if (!registerFonts()) {
        TandrelFontAudit::record(Use::label, systemFace, false);
        return systemFont(raised, QFont::Medium);
    }
    TandrelFontAudit::record(Use::label, TandrelFontFiles::textMedium, false);
    return designFont(TandrelFontFiles::textMedium, raised);
}

QFont label(double size, TextStyle relativeTo, const QString& forText)
{
    if (covers(forText.toUpper(), TandrelFontFiles::textMedium))
        return label(size, relativeTo);
    TandrelFontAudit::record(Use::label, systemFace, true);
    return systemFont(std::max(11.0, size), QFont::Medium);
}

bool covers(const QString& text, const QString& face)
{
    const auto found = registration().coverage.constFind(face);
    // A face that did not load has no entry, so after a failed registration the forText overloads
    // take their fallback.
    if (found == registration().coverage.constEnd())
        return false;
    // Works on whole code points, so a character stored as a surrogate pair is looked up once, as
    // itself. An empty text passes for any loaded face.
    const QList<uint> points = text.toUcs4();
    return std::all_of(points.begin(), points.end(), [&](uint point) {
        return isLineBreakOrTab(point) || found->supportsCharacter(point);
    });
}

QFont style(TextStyle style, TextWeight weight)
{
    const StyleEntry entry = styleEntry(style);
    if (entry.title)
        return display(entry.size, Weight::medium, style);
    // Headline is at least medium whatever weight the caller passes.
    return text(entry.size, style == TextStyle::headline ? TextWeight::medium : weight, style);
}

QFont style(TextStyle style, TextWeight weight, const QString& forText)
{
    const bool title = styleEntry(style).title;
    // Must pick the same face as the plain style() would, or the coverage check would test one
    // face and the text be drawn in another.
    const bool medium = weight != TextWeight::regular || style == TextStyle::headline;
    const QString& face = title ? TandrelFontFiles::serif
        : medium                ? TandrelFontFiles::textMedium
                                : TandrelFontFiles::text;
    // Qualified because the parameter named style hides the function.
    if (covers(forText, face))
        return TandrelFont::style(style, weight);
    if (title)
        return serifFallback(style);
    return textFallback(style, medium ? QFont::Medium : QFont::Normal);
}

QFont mono(TextStyle style)
{
    return systemFont(styleEntry(style).size, QFont::Normal, QFont::Monospace);
}

QFont title()
{
    return display(28, Weight::medium, TextStyle::title);
}

QFont headline()
{
    return display(21, Weight::medium, TextStyle::title3);
}

QFont callout()
{
    return text(12, TextWeight::regular, TextStyle::callout);
}

QFont caption()
{
    return text(10, TextWeight::regular, TextStyle::caption);
}

QFont button()
{
    return text(13, TextWeight::medium, TextStyle::body);
}

QFont semibold(QFont font)
{
    const auto& families = registration().families;
    // Recognises a design face by comparing the font's family with the registered family names.
    const bool designFace = std::find(families.cbegin(), families.cend(), font.family()) != families.cend();
    font.setWeight(designFace ? QFont::Bold : QFont::DemiBold);
    return font;
}

TextStyle roleStyle(const TandrelTypeRole& role)
{
    static const QHash<QString, TextStyle> styles{
        {QStringLiteral("eyebrow"), TextStyle::caption}, {QStringLiteral("caption"), TextStyle::caption},
        {QStringLiteral("footnote"), TextStyle::footnote}, {QStringLiteral("callout"), TextStyle::callout},
        {QStringLiteral("body"), TextStyle::body},         {QStringLiteral("headline"), TextStyle::title3},
        {QStringLiteral("title"), TextStyle::title}};
    // A role name outside the table gets the largest style.
    return styles.value(role.name, TextStyle::largeTitle);
}

QFont role(const TandrelTypeRole& role, Weight weight)
{
    const TextStyle style = roleStyle(role);
    switch (role.face) {
    case TandrelTypeRole::Face::display:
        return display(role.size, weight, style);
    case TandrelTypeRole::Face::text:
        return text(role.size, TextWeight::regular, style);
    case TandrelTypeRole::Face::label:
        return label(role.size, style);
    case TandrelTypeRole::Face::mono:
        break;
    }
    return mono(style);
}

QFont role(const TandrelTypeRole& role, Weight weight, const QString& forText)
{
    const TextStyle style = roleStyle(role);
    switch (role.face) {
    case TandrelTypeRole::Face::display:
        return covers(forText, TandrelFontFiles::serif) ? TandrelFont::role(role, weight) : serifFallback(style);
    case TandrelTypeRole::Face::text:
        return covers(forText, TandrelFontFiles::text) ? TandrelFont::role(role, weight)
                                                       : textFallback(style, QFont::Normal);
    // label() does its own check, on the upper-cased text.
    case TandrelTypeRole::Face::label:
        return label(role.size, style, forText);
    // Mono is a system font already, so there is no design face to check.
    case TandrelTypeRole::Face::mono:
        break;
    }
    return TandrelFont::role(role, weight);
}

} // namespace TandrelFont
