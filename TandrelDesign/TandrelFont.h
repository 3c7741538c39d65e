#pragma once

#include <QFont>
#include <QString>

#include <array>

struct TandrelTypeRole;

// The three faces of the design's resource bundle, each file named after its face.
namespace TandrelFontFiles {
inline const QString serif = QStringLiteral("WexmarrowSerif-Regular");
inline const QString text = QStringLiteral("QuorvaSans-Regular");
inline const QString textMedium = QStringLiteral("QuorvaSans-Medium");
inline const std::array<QString, 3> all{serif, text, textMedium};
} // namespace TandrelFontFiles

// Every font the app shows. Sizes are logical pixels; a size relative to a text style stays fixed
// here. When the design's faces could not be registered, or a text holds a character the face
// cannot draw, a system font of the same kind stands in, never a mixed rendering.
namespace TandrelFont {

enum class Weight { medium, semibold };
enum class TextWeight { regular, medium, semibold };
enum class TextStyle { largeTitle, title, title2, title3, headline, subheadline, body, callout, footnote, caption, caption2 };

// The folder that holds Shared_TandrelDesign.bundle, the module's resources by default. Only for a
// test that points it elsewhere before anything here registers the fonts.
void setResourceRoot(const QString& root);

// Registers the three faces for the process on the first call and answers whether all three are
// available; later calls answer the same without registering again. Every builder calls it.
bool registerFonts();

QString serifFace(double size);
QFont display(double size, Weight weight, TextStyle relativeTo);
QFont text(double size, TextWeight weight, TextStyle relativeTo);
// Never below 11.
QFont label(double size, TextStyle relativeTo);
// A label is shown upper-cased, so the upper-cased text is what the face must cover.
QFont label(double size, TextStyle relativeTo, const QString& forText);
// Whether the face has a glyph for every character of the text, tabs and line breaks aside. A face
// that is not one of the three covers nothing.
bool covers(const QString& text, const QString& face);
QFont style(TextStyle style, TextWeight weight);
QFont style(TextStyle style, TextWeight weight, const QString& forText);
// The system's monospaced font at the style's size.
QFont mono(TextStyle style);

QFont title();
QFont headline();
QFont callout();
QFont caption();
QFont button();

// The font drawn semibold. The design's faces have no semibold file, so it asks for a weight above
// their heaviest and the renderer emboldens the face's outlines; a system face shows its own.
QFont semibold(QFont font);

// The text style a role scales with.
TextStyle roleStyle(const TandrelTypeRole& role);
// The weight changes neither the face nor the weight of a role's font.
QFont role(const TandrelTypeRole& role, Weight weight);
QFont role(const TandrelTypeRole& role, Weight weight, const QString& forText);

} // namespace TandrelFont
