#pragma once

#include "DeviceBridge/Pipeline/JobExecutor.h"

#include <memory>
#include <mutex>

namespace tandrel {

// The helper's Apple Home jobs over the stand-in home in one file: listing the homes, and setting one
// characteristic of an accessory within its limits. A file that does not read fails each job and is
// never written over.
class HomeExecutor : public JobExecutor {
public:
    static constexpr auto capability = "home";

    explicit HomeExecutor(QString path);

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;

private:
    QString m_path;
    // One change at a time, each reading the file anew and writing it back whole.
    std::shared_ptr<std::mutex> m_lock;
};

} // namespace tandrel
