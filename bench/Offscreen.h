#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tandrel::bench {

// The windows' benchmarks draw offscreen with the software renderer, as their tests do, unless the
// environment asks for another platform. Before the application is made.
inline void drawOffscreenUnlessTold()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

} // namespace tandrel::bench
