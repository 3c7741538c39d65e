/*
 * Raises and then requests activation for each visible top-level window in turn; hidden windows
 * stay hidden.
 */
#include "Tandrel/Kit/ActivateApp.h"

#include <QGuiApplication>
#include <QWindow>

namespace tandrel {

void activateApp()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        window->raise();
        window->requestActivate();
    }
}

} // namespace tandrel
