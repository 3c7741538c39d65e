#pragma once

#include "Tandrel/Kit/Dialogs.h"

#include <deque>
#include <vector>

namespace tandrel::test {

// Panels and alerts that record how they were set up and answer as the test said, cancelling once
// it has said nothing more.
class FakeDialogs : public Dialogs {
public:
    QCoro::Task<std::optional<QString>> choose(Panel panel) override
    {
        panels.push_back(std::move(panel));
        co_return next(choices);
    }
    QCoro::Task<std::optional<int>> ask(Alert alert) override
    {
        alerts.push_back(std::move(alert));
        co_return next(answers);
    }

    std::vector<Panel> panels;
    std::vector<Alert> alerts;
    std::deque<std::optional<QString>> choices;
    std::deque<std::optional<int>> answers;

private:
    template <typename Answer>
    static std::optional<Answer> next(std::deque<std::optional<Answer>>& queue)
    {
        if (queue.empty())
            return std::nullopt;
        std::optional<Answer> answer = std::move(queue.front());
        queue.pop_front();
        return answer;
    }
};

} // namespace tandrel::test
