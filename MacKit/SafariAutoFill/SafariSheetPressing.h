#pragma once

#include "MacKit/Safari/SafariAutoFillKind.h"
#include "MacKit/SafariAutoFill/SafariPageHit.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tandrel {

// Puts Safari in front of its own AutoFill or Apple Pay confirmation: presses a checked spot of the
// approved page, opens an item of Safari's AutoFill menu and watches for the sheet. The person picks
// and confirms there; nothing here fills anything.
class SafariSheetPressing {
public:
    virtual ~SafariSheetPressing() = default;

    virtual bool isTrusted() const = 0;
    // Presses the element at the point once it proved to be of the target's kind in the approved
    // page; gives its role. Throws ActionError with the refusal otherwise.
    virtual QCoro::Task<QString> pressInPage(ScreenPoint at, QString origin, SafariPressTarget target) = 0;
    // Presses the item of Safari's AutoFill submenu; false when it is missing or disabled.
    virtual QCoro::Task<bool> pressAutoFillItem(QString identifier) = 0;
    // Whether the kind's sheet showed within the seconds; never throws.
    virtual QCoro::Task<bool> sheetShown(SafariAutoFillKind kind, double within) = 0;
};

} // namespace tandrel
