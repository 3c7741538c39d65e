/*
 * Checks that symbol names lead to drawings and that the drawings show on screen. Names come from
 * the symbol table itself, from the models and from the QML sources of the components, and each is
 * looked up through TandrelSymbols::file(), whose empty result means that there is no drawing. The
 * last test renders a known and an unknown name and reads their pixels.
 */
#include "TandrelDesign/Painting/TandrelSymbol.h"

#include "QuickScene.h"
#include "TandrelDesign/Models/TandrelAbility.h"
#include "TandrelDesign/Models/TandrelBiometry.h"
#include "TandrelDesign/Models/TandrelRisk.h"
#include "TandrelDesign/Models/TandrelSource.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

TEST(TandrelSymbols, EveryNameHasADrawingOfItsOwn)
{
    // Drawings are compared byte by byte, so this catches one file's content given to two names,
    // but not two files that merely look alike.
    QSet<QByteArray> drawings;
    for (const QString& name : TandrelSymbols::names()) {
        SCOPED_TRACE(qPrintable(name));
        QFile file(TandrelSymbols::file(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray drawing = file.readAll();
        EXPECT_TRUE(QSvgRenderer(drawing).isValid());
        EXPECT_FALSE(drawings.contains(drawing)) << "drawn the same as another name";
        drawings.insert(drawing);
    }
    // The two tests below rely on this empty result to notice a name without a drawing.
    EXPECT_TRUE(TandrelSymbols::file(QStringLiteral("no.such.symbol")).isEmpty());
}

TEST(TandrelSymbols, EverySymbolTheModelsNameIsDrawn)
{
    QStringList used;
    for (TandrelRisk risk : TandrelRiskInfo::allCases)
        used.append(TandrelRiskInfo::symbol(risk));
    for (const TandrelSource& source : TandrelSource::all())
        used.append(source.symbol);
    for (TandrelBiometry biometry : TandrelBiometryInfo::allCases)
        used.append(TandrelBiometryInfo::symbol(biometry));
    // Every rule of a scope's symbol, and the fallback of a scope none matches.
    for (const char* scope : { "icloud", "devices", "wallet.read", "findmy", "account", "hidemyemail", "media",
             "keychain", "airdrop", "notes.read", "unknown.scope" })
        used.append(TandrelAbility::symbolOf(QLatin1String(scope)));
    for (const QString& name : used)
        EXPECT_FALSE(TandrelSymbols::file(name).isEmpty()) << qPrintable(name);
}

// Every symbol a component names in its source, and those its tables hold in other words.
TEST(TandrelSymbols, EverySymbolTheComponentsNameIsDrawn)
{
    // These names don't stand as literals after one of the fields the pattern looks for, so the
    // scan is not relied on to find them.
    QStringList used { "faceid", "touchid", "opticid", "person.badge.key" };
    // A quoted name after one of the fields that take a symbol, or both names of a choice between two.
    const QRegularExpression named(QStringLiteral(
        R"re(\b(?:symbol|systemName|fallback|name):\s*(?:[^"\n]*\?\s*)?"([a-z][a-z0-9.]*)"(?:\s*:\s*"([a-z][a-z0-9.]*)")?)re"));
    // The iterator does not descend into subfolders, so a component moved into one would drop out
    // of the scan.
    QDirIterator components(QStringLiteral(":/qt/qml/TandrelDesign/Components"), { QStringLiteral("*.qml") });
    int files = 0;
    while (components.hasNext()) {
        QFile file(components.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ++files;
        const QString source = QString::fromUtf8(file.readAll());
        // A line such as symbol: open ? "xmark" : "clock" fills both groups, and a single quoted
        // name only the first. The condition before the question mark may not hold a quote, or the
        // choice is not matched.
        for (const QRegularExpressionMatch& match : named.globalMatch(source))
            for (int group : { 1, 2 })
                if (match.hasCaptured(group))
                    used.append(match.captured(group));
    }
    // Without this an empty resource folder would pass, since the loops would have nothing to
    // check.
    ASSERT_GT(files, 30) << "the components are compiled in";
    // These samples guard the pattern itself: if it stopped matching, the list would shrink
    // without any other check failing.
    for (const char* expected :
        { "clock", "xmark", "hourglass", "desktopcomputer", "chevron.right", "pause.circle.fill" })
        EXPECT_TRUE(used.contains(QLatin1String(expected))) << expected << " is found in the sources";
    for (const QString& name : used)
        EXPECT_FALSE(TandrelSymbols::file(name).isEmpty()) << qPrintable(name);
}

TEST(TandrelSymbol, DrawsInItsColourAndAnUnknownNameAsACrossedBox)
{
    QuickScene scene(R"(Rectangle {
        width: 80; height: 40; color: "white"
        TandrelSymbol { objectName: "known"; width: 40; height: 40; name: "checkmark"; color: "blue" }
        TandrelSymbol { objectName: "unknown"; x: 40; width: 40; height: 40; name: "no.such.symbol"; color: "red" }
    })",
        80, 40);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    EXPECT_TRUE(scene.item("known")->property("known").toBool());
    EXPECT_FALSE(scene.item("unknown")->property("known").toBool());
    // The 24-unit grid is drawn at 40 pixels, a factor of 1.67. The tick's point lands near 15.5
    // and 28.8, so pixel (15, 29) lies within its stroke.
    const QImage grab = scene.grab();
    // The tick's lowest point, 9.3 and 17.3 of the 24-unit grid.
    EXPECT_EQ(rgbAt(grab, 15, 29), 0x0000FFu);
    // The box's corner and its crossing.
    EXPECT_EQ(rgbAt(grab, 40 + 3, 3), 0xFF0000u);
    // The second symbol starts at x 40, so its centre is at 40 + 20, where the diagonals meet. The
    // pixel at row 6 lies inside the box but off both strokes and has to stay white.
    EXPECT_EQ(rgbAt(grab, 60, 20), 0xFF0000u);
    EXPECT_EQ(rgbAt(grab, 60, 6), 0xFFFFFFu);
}

} // namespace
