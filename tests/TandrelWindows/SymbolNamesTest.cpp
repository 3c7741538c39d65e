/*
 * Collects the symbol names from the pane map, the looks of the listed activity kinds and the QML
 * files in the program's resources, then checks that each has a drawing file.
 */
#include "MacKit/Navigation/PaneMap.h"
#include "Tandrel/Panes/ActivityRowLook.h"
#include "TandrelDesign/Painting/TandrelSymbol.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tandrel;

// A symbol without a drawing shows a crossed box: every name the windows give, in their QML or
// their tables, has one of ours.
TEST(SymbolNames, EverySymbolTheWindowsNameHasADrawing)
{
    QStringList names;
    for (PaneMap::Pane pane : PaneMap::allPanes())
        names << PaneMap::symbol(pane);
    for (ActivityLog::Kind kind : { ActivityLog::Kind::action, ActivityLog::Kind::approved, ActivityLog::Kind::declined,
             ActivityLog::Kind::failed, ActivityLog::Kind::setting, ActivityLog::Kind::pairing })
        names << ActivityRowLook::of(kind).symbol;
    // Takes only a literal straight after the key: `icon: "gearshape"` counts, `icon: on ? "a" :
    // "b"` does not. The lookbehind refuses longer keys such as `my_icon` and dotted ones such as
    // `row.icon`.
    const QRegularExpression given(QStringLiteral(R"re((?<![.\w])(?:name|systemName|icon|symbol)\s*:\s*"([^"]+)")re"));
    int files = 0;
    QDirIterator qml(QStringLiteral(":/qt/qml/TandrelWindows"), { QStringLiteral("*.qml") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (qml.hasNext()) {
        QFile file(qml.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        ++files;
        for (const QRegularExpressionMatch& match : given.globalMatch(QString::fromUtf8(file.readAll())))
            names << match.captured(1);
    }
    // With no QML found, the loop would add nothing and the test would pass on the tables alone.
    ASSERT_GT(files, 0);
    EXPECT_TRUE(names.contains(QStringLiteral("gearshape")));
    for (const QString& name : names)
        EXPECT_FALSE(TandrelSymbols::file(name).isEmpty()) << qPrintable(name);
}
