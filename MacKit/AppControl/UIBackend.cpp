/*
 * Supplies neutral answers for backends that cannot tell more; only `walkWindow` does work, by
 * forwarding to `walk` and repacking what it returns.
 */
#include "MacKit/AppControl/UIBackend.h"

namespace tandrel {

UIBackend::~UIBackend() = default;

QCoro::Task<std::optional<UIApp>> UIBackend::frontmostApp()
{
    co_return std::nullopt;
}

QCoro::Task<UIWalk> UIBackend::walkWindow(UIApp app, std::optional<QString>, int maxNodes, int maxDepth)
{
    // The requested window is ignored, and the result's window handle and window list keep their
    // defaults.
    Walked walked = co_await walk(std::move(app), maxNodes, maxDepth);
    UIWalk result;
    result.window = std::move(walked.window);
    result.nodes = std::move(walked.nodes);
    result.truncated = walked.truncated;
    co_return result;
}

QCoro::Task<std::optional<UIIdentity>> UIBackend::liveIdentity(UIHandle)
{
    co_return std::nullopt;
}

QCoro::Task<bool> UIBackend::isInWindow(UIHandle, UIHandle)
{
    co_return true;
}

QCoro::Task<std::optional<double>> UIBackend::inputIdleSeconds()
{
    co_return std::nullopt;
}

} // namespace tandrel
