#pragma once

#include "Platform/DesktopWorkspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace tandrel::test {

// A simulated desktop read from the given desktop.json text, in a temporary platform data folder.
inline std::shared_ptr<DesktopWorkspace> simulatedDesktop(const QByteArray& json)
{
    const QTemporaryDir folder;
    QFile file(folder.filePath(DesktopWorkspace::fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
        return nullptr;
    file.close();
    return std::make_shared<DesktopWorkspace>(folder.path(), folder.path());
}

// The first element below `root` (itself included, depth first through "AXChildren") whose text
// attribute equals `text`; null when none does.
inline AXElement findElement(Accessibility& ax, const AXElement& root, const QString& text,
    const QString& attribute = QStringLiteral("AXTitle"))
{
    std::vector<AXElement> stack { root };
    while (!stack.empty()) {
        const AXElement element = stack.back();
        stack.pop_back();
        const Accessibility::Answer answer = ax.copyAttribute(element, attribute);
        if (const auto* found = std::get_if<QString>(&answer.value.value); found && *found == text)
            return element;
        const Accessibility::Answer children = ax.copyAttribute(element, QStringLiteral("AXChildren"));
        if (const auto* items = std::get_if<std::vector<AXValue>>(&children.value.value)) {
            for (auto item = items->rbegin(); item != items->rend(); ++item) {
                if (const auto* child = std::get_if<AXElement>(&item->value))
                    stack.push_back(*child);
            }
        }
    }
    return nullptr;
}

} // namespace tandrel::test
