/*
 * Decides from the facts gathered about a point whether a press there may go ahead. The checks run
 * from window to page, frame, site and role, and the first that fails supplies the message.
 */
#include "MacKit/SafariAutoFill/SafariPageHit.h"

#include "MacKit/Safari/SafariControl.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

std::optional<QString> SafariPageHit::refusal(const QString& origin, SafariPressTarget target) const
{
    if (!inFrontWindow)
        return u"That spot is in another window, not the approved Safari tab, so nothing was pressed."_s;
    if (webAreaURLs.empty())
        return u"That spot isn't inside the web page, so nothing was pressed."_s;
    // A frame of the page's own site is still a frame: its page is not the one approved.
    if (webAreaURLs.size() > 1)
        return u"That spot is inside a frame from another page, so nothing was pressed."_s;
    // The checks above leave exactly one entry, so front() is valid here. An address that can't be
    // read is refused like a wrong one.
    const std::optional<QString>& url = webAreaURLs.front();
    if (!url || SafariControl::origin(*url) != origin)
        return u"That spot isn't on the approved site, so nothing was pressed."_s;
    // An empty role is in neither set, so an unreadable element is refused.
    if (SafariPress::roles(target).contains(role))
        return std::nullopt;
    const QString what = target == SafariPressTarget::button ? u"That spot isn't a button or link ("_s : u"That spot isn't a form field ("_s;
    return what + role + u"), so nothing was pressed."_s;
}

} // namespace tandrel
