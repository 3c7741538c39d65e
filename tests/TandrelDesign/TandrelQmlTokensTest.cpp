/*
 * Builds one small QML object whose properties copy tokens from the design singletons, then reads
 * those properties back in C++. Numbers are compared with literals, while colours and most font
 * checks compare with what the C++ functions return. A failure can therefore mean a changed value,
 * a lost QML name or a conversion between the two sides that no longer holds.
 */
#include "TandrelDesign/TandrelColor.h"
#include "TandrelDesign/TandrelFont.h"
#include "TandrelDesign/TandrelType.h"

#include <QFontInfo>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The singletons QML reads carry the same values as the C++ tokens beneath them.
TEST(TandrelQml, SingletonsCarryTheTokens)
{
    // The engine must outlive the component and the object made from it. Declared in this order,
    // they are destroyed in reverse: object, component, engine.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport TandrelDesign\n"
                      "QtObject {\n"
                      "  property real gutter: TandrelSpace.gutter\n"
                      "  property real card: TandrelRadius.card\n"
                      "  property int calm: TandrelMotion.calm\n"
                      "  property var easeOut: TandrelMotion.easeOut\n"
                      "  property real tap: TandrelSize.minTapTarget\n"
                      "  property bool dark: Appearance.dark\n"
                      "  property color accentTone: TandrelColor.tone(\"accent\")\n"
                      "  property color hairline: TandrelColor.hairline\n"
                      "  property font eyebrow: TandrelFont.role(\"eyebrow\")\n"
                      "  property font heading: TandrelFont.role(\"title\", \"\u4e2d\")\n"
                      "  property real tracking: TandrelFont.tracking(\"button\")\n"
                      "  property font button: TandrelFont.button\n"
                      "  property font code: TandrelFont.mono(\"callout\")\n"
                      "}",
                      QUrl());
    // create() hands ownership to the caller and returns null when the QML does not load. The
    // assertion below then prints the QML errors and stops before the pointer is used.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << qPrintable(component.errorString());
    EXPECT_EQ(object->property("gutter").toDouble(), 20);
    EXPECT_EQ(object->property("card").toDouble(), 24);
    EXPECT_EQ(object->property("calm").toInt(), 300);
    // Six numbers form one cubic Bézier segment: control points (0, 0) and (0.58, 1), then the end
    // point (1, 1).
    EXPECT_EQ(object->property("easeOut").toList(), (QVariantList{0.0, 0.0, 0.58, 1.0, 1.0, 1.0}));
    EXPECT_EQ(object->property("tap").toDouble(), 44);
    // The colour checks below resolve with false, so they hold just while the appearance is light.
    EXPECT_FALSE(object->property("dark").toBool());
    EXPECT_EQ(object->property("accentTone").value<QColor>(), TandrelColor::accentText.resolve(false));
    EXPECT_EQ(object->property("hairline").value<QColor>(), TandrelColor::hairline.resolve(false));
    EXPECT_EQ(object->property("eyebrow").value<QFont>(), TandrelFont::role(TandrelType::eyebrow, TandrelFont::Weight::medium));
    EXPECT_EQ(object->property("heading").value<QFont>(),
              TandrelFont::role(TandrelType::title, TandrelFont::Weight::medium, QString::fromUtf8("中")));
    // The sample text passed to role() has to change the font. Without this check, the comparison
    // above would also pass if both sides ignored the text.
    EXPECT_NE(object->property("heading").value<QFont>(), TandrelFont::role(TandrelType::title, TandrelFont::Weight::medium));
    EXPECT_DOUBLE_EQ(object->property("tracking").toDouble(), 0.4);
    EXPECT_EQ(object->property("button").value<QFont>(), TandrelFont::button());
    const QFont code = object->property("code").value<QFont>();
    EXPECT_EQ(code, TandrelFont::mono(TandrelFont::TextStyle::callout));
    EXPECT_EQ(code.pixelSize(), 12);
    // QFontInfo describes the font the system really matched, not the one requested, so this fails
    // where no fixed-pitch font could be found.
    EXPECT_TRUE(QFontInfo(code).fixedPitch());
}

} // namespace
