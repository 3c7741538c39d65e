/*
 * Turns the bridge's state number into a badge's word and tone. Only the number is stored; word
 * and tone look it up through badgeFor on each read, so one stateChanged signal covers all three
 * properties.
 */
#include "Tandrel/Kit/ConnectionBadgeModel.h"

#include "Tandrel/Bridge/BridgeGlue.h"

namespace tandrel {

namespace {

struct Badge {
    const char* word;
    const char* tone;
};

Badge badgeFor(int state)
{
    switch (static_cast<BridgeGlue::State>(state)) {
    case BridgeGlue::State::notConfigured:
        return { "Can't connect in this version", "neutral" };
    case BridgeGlue::State::unpaired:
        return { "Not connected", "neutral" };
    case BridgeGlue::State::offline:
        return { "Offline, retrying", "warn" };
    case BridgeGlue::State::connecting:
        return { "Connecting", "accent" };
    case BridgeGlue::State::online:
        return { "Connected", "ok" };
    }
    // Reached by a number that matches none of the cases, since the cast does not check it.
    return { "Not connected", "neutral" };
}

} // namespace

void ConnectionBadgeModel::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

QString ConnectionBadgeModel::word() const
{
    return QString::fromUtf8(badgeFor(m_state).word);
}

QString ConnectionBadgeModel::tone() const
{
    return QString::fromLatin1(badgeFor(m_state).tone);
}

} // namespace tandrel
