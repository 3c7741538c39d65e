/*
 * Maps each press target to a fixed set of roles, kept in statics so the returned reference
 * outlives the call.
 */
#include "MacKit/SafariAutoFill/SafariPressTarget.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

const QSet<QString>& SafariPress::roles(SafariPressTarget target)
{
    static const QSet<QString> field { u"AXTextField"_s, u"AXComboBox"_s, u"AXSearchField"_s };
    static const QSet<QString> button { u"AXButton"_s, u"AXLink"_s };
    return target == SafariPressTarget::field ? field : button;
}

} // namespace tandrel
