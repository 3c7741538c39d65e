#pragma once

#include "MacKit/AppControl/UIRecords.h"
#include "Platform/Accessibility.h"

#include <QString>

#include <optional>

namespace tandrel {

// One window of a running app as a flat list of elements in walk order: the window's subtree first,
// then each open menu's, depth first, within a node and a depth limit. It blocks on Accessibility,
// so it runs on a worker.
namespace WindowWalk {

// `window` is the agent's text: a 1-based window number or a title; absent or blank chooses the
// focused window, else the main one, else the first. Throws ActionError when there is no such window.
UIWalk walk(Accessibility& ax, const UIApp& app, const std::optional<QString>& window, int maxNodes, int maxDepth);

// One element read as the walk reads it.
UINodeInfo read(Accessibility& ax, const AXElement& element, int depth);

} // namespace WindowWalk

} // namespace tandrel
