#pragma once

#include <QString>

#include <exception>

namespace tandrel {

struct Job;

// What the executors of agent control (apps and Safari) share in judging and logging a job.
namespace AgentJobs {

// A job that runs without the person on this Mac: autonomous, not flagged and not held.
bool isUnattended(const Job& job);
// First letters of blank-separated words upper case, the rest lower case: "show_menu" is "Show_menu".
QString capitalised(const QString& text);
// The sentence of a facility's error: an ActionError's message, else the error's description.
QString messageOf(const std::exception& error);

} // namespace AgentJobs

} // namespace tandrel
