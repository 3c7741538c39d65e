#pragma once

#include "DeviceBridge/Model/JobKind.h"

#include <QSet>
#include <QString>

#include <vector>

namespace tandrel {

// What the consent rules say about each job kind the device knows, one row a kind. Each named set of
// kinds (the write kinds, the hard taps, the rerunnable and quiet reads, the agent-control and
// password kinds) is read from here, so a kind's rules are read and changed in one place.
namespace KindCatalog {

enum Trait : unsigned {
    changesData = 1 << 0,  // changes a service's data: always asks, never always allowed
    hardTap = 1 << 1,      // always needs a tap on a screen
    mayRerun = 1 << 2,     // only reads: run again rather than answered as stalled
    quietRead = 1 << 3,    // may be answered by the quiet runner, without anyone involved
    agentControl = 1 << 4, // acts as the person would: passes the agent-control gate
    password = 1 << 5,     // uses a saved password
};

struct Row {
    JobKind kind;
    // The wire name of the Apple service the kind belongs to; empty for none.
    QString service;
    unsigned traits = 0;

    bool has(Trait trait) const { return (traits & trait) != 0; }
};

// Every kind, grouped by service and executor.
const std::vector<Row>& rows();
// The row of a kind; nothing for a kind the device does not know.
const Row* find(const JobKind& kind);
bool has(const JobKind& kind, Trait trait);

// The kinds with a trait, in the catalogue's order, and the same as a set of texts.
std::vector<JobKind> kinds(Trait trait);
QSet<QString> texts(Trait trait);

} // namespace KindCatalog

} // namespace tandrel
