#include "TandrelDesign/Painting/TandrelSymbol.h"

#include "QuickScene.h"
#include "TandrelDesign/Models/TandrelAbility.h"
#include "TandrelDesign/Models/TandrelBiometry.h"
#include "TandrelDesign/Models/TandrelRisk.h"
#include "TandrelDesign/Models/TandrelSource.h"

#include <QFile>
#include <QSet>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

TEST(TandrelSymbols, EveryNameHasADrawingOfItsOwn)
{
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
    const QImage grab = scene.grab();
    // The tick's lowest point, 9.3 and 17.3 of the 24-unit grid.
    EXPECT_EQ(rgbAt(grab, 15, 29), 0x0000FFu);
    // The box's corner and its crossing.
    EXPECT_EQ(rgbAt(grab, 40 + 3, 3), 0xFF0000u);
    EXPECT_EQ(rgbAt(grab, 60, 20), 0xFF0000u);
    EXPECT_EQ(rgbAt(grab, 60, 6), 0xFFFFFFu);
}

} // namespace
