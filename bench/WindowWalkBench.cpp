// Walking a window at the read's limits, 400 nodes and 40 levels, on the simulated desktop: one window
// of 100 000 elements nested in groups of ten beside one of exactly 400. Both desktops are read before
// the timing starts. The walk must touch only what it keeps, so the large window is within 2x of the
// small one; it fails when the walk reads the whole tree before it cuts, or when an Accessibility read
// costs time in the size of the tree (a search for the element, its window or its app). Each run
// stops unless it made exactly 400 nodes, truncated for the large window and whole for the small one,
// so neither can time a shortcut. The two run in interleaved rounds; exits 1 past the bound (to see
// it, make the walk read every element before it cuts).

#include "MacKit/AppControl/WindowWalk.h"
#include "Platform/DesktopWorkspace.h"
#include "bench/Interleaved.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace tandrel;

const UIApp app { QStringLiteral("Big"), QStringLiteral("com.example.Big"), 1 };

// Element i holds elements 10i + 1 to 10i + 10, up to `count`: groups of ten, level by level.
QJsonObject element(int i, int count)
{
    QJsonObject object { { QStringLiteral("AXRole"), i == 0 ? QStringLiteral("AXWindow") : QStringLiteral("AXGroup") },
        { QStringLiteral("AXTitle"), QStringLiteral("Element %1").arg(i) },
        { QStringLiteral("AXValue"), i }, { QStringLiteral("actions"), QJsonArray { QStringLiteral("AXPress") } } };
    QJsonArray children;
    for (int child = 10 * i + 1; child <= 10 * i + 10 && child < count; ++child)
        children.append(element(child, count));
    if (!children.isEmpty())
        object.insert(QStringLiteral("AXChildren"), children);
    return object;
}

std::shared_ptr<DesktopWorkspace> desktopOf(int count, QTemporaryDir& folder)
{
    const QJsonObject top { { QStringLiteral("apps"),
        QJsonArray { QJsonObject { { QStringLiteral("pid"), 1 }, { QStringLiteral("name"), QStringLiteral("Big") },
            { QStringLiteral("windows"), QJsonArray { element(0, count) } } } } } };
    QFile file(folder.filePath(DesktopWorkspace::fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(top).toJson(QJsonDocument::Compact)) <= 0)
        std::exit(1);
    file.close();
    return std::make_shared<DesktopWorkspace>(folder.path(), folder.path());
}

void walk(DesktopWorkspace& desktop, int count)
{
    for (int i = 0; i < 20; ++i) {
        const UIWalk walk = WindowWalk::walk(desktop, app, std::nullopt, 400, 40);
        if (walk.nodes.size() != 400 || walk.truncated != (count > 400)) {
            std::fprintf(stderr, "the walk of %d elements made %zu nodes\n", count, walk.nodes.size());
            std::exit(1);
        }
    }
}

} // namespace

int main()
{
    QTemporaryDir smallFolder, largeFolder;
    const auto small = desktopOf(400, smallFolder);
    const auto large = desktopOf(100'000, largeFolder);
    const bool holds = bench::compare({ "window walk, 100 000 elements / 400", 2, 9 }, [&] { walk(*large, 100'000); },
                                      [&] { walk(*small, 400); })
                           .holds;
    return holds ? 0 : 1;
}
