#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct ForgottenInAnEventLoop {
    char bytes[1234];
};

// Out of line, so the leak report names this function and the allocation's pointer is gone from the
// stack once it returns.
[[gnu::noinline]] void forgetAnAllocation()
{
    auto* volatile forgotten = new ForgottenInAnEventLoop {};
    forgotten->bytes[0] = 1;
}

} // namespace

// Nearly every test runs its code inside Qt's event loop, so the leak check must report a leak made
// there, with Qt's own frames below it. This program's test passes; its leak check must fail it.
TEST(LeakCheck, ReportsALeakMadeInsideAnEventLoopCallback)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] {
        forgetAnAllocation();
        loop.quit();
    });
    loop.exec();
}
