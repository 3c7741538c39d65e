#include "DeviceBridge/Async/Worker.h"

namespace tandrel::Async {

QThreadPool& workers()
{
    // Deliberately never deleted: its destructor would wait for every thread, however stuck.
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(16);
        return threads;
    }();
    return *pool;
}

} // namespace tandrel::Async
