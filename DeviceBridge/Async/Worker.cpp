#include "DeviceBridge/Async/Worker.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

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

namespace {

// Jobs handed straight to the workers that have just finished one and stay awake for a moment.
// A job is taken only by a worker that is awake to take it, and a worker goes back to the pool
// only when no job waits for it, so no job is ever left behind.
class Relay {
public:
    // False when no worker is awake for it; the job is then left as it was.
    bool offer(std::function<void()>& job)
    {
        std::lock_guard guard(m_lock);
        if (m_awake <= qsizetype(m_offered.size()))
            return false;
        m_offered.push_back(std::move(job));
        m_hasOffered.store(true, std::memory_order_release);
        return true;
    }

    // Runs the job, then each one offered while this worker stays awake after it. What a job holds
    // goes with it, before the worker waits for the next.
    void run(std::function<void()> job)
    {
        while (job) {
            std::exchange(job, nullptr)();
            job = next();
        }
    }

private:
    // The next job offered while this worker stays awake, or none once its time is up. A worker
    // stops counting as awake in the same step as it takes a job, so none is offered to it after.
    std::function<void()> next()
    {
        {
            std::lock_guard guard(m_lock);
            ++m_awake;
        }
        std::function<void()> job;
        const auto claim = [&](bool last) {
            std::lock_guard guard(m_lock);
            if (!m_offered.empty()) {
                job = std::move(m_offered.front());
                m_offered.pop_front();
                m_hasOffered.store(!m_offered.empty(), std::memory_order_relaxed);
            }
            if (job || last)
                --m_awake;
            return bool(job);
        };
        const auto offered = [&] { return m_hasOffered.load(std::memory_order_acquire) && claim(false); };
        // A job offered as the time ran out is still this worker's.
        if (!detail::spinUntil(detail::workerLinger, offered))
            claim(true);
        return job;
    }

    std::mutex m_lock;
    std::deque<std::function<void()>> m_offered;
    qsizetype m_awake = 0; // workers waiting for a job, each of which takes one at most
    std::atomic<bool> m_hasOffered { false };
};

// Never deleted, as the pool: a worker may still be running when the program ends.
Relay& relay()
{
    static Relay* const jobs = new Relay;
    return *jobs;
}

} // namespace

void detail::startOnWorker(std::function<void()> job)
{
    if (relay().offer(job))
        return;
    workers().start([job = std::move(job)]() mutable { relay().run(std::move(job)); });
}

} // namespace tandrel::Async
