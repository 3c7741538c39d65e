#include "MacKit/Safari/SafariAutoFillKind.h"

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace tandrel::SafariAutoFill {

namespace {

struct Row {
    SafariAutoFillKind kind;
    const char16_t* raw;
    const char16_t* menuIdentifier; // null when the sheet comes from a press in the page
    SafariPressTarget target;
    bool fillsSecret;
    const char16_t* sheetName;
};

constexpr std::array<Row, 5> rows { {
    { SafariAutoFillKind::password, u"password", u"_handleInsertFromPasswordsCommand:", SafariPressTarget::field, true,
        u"Safari's Passwords AutoFill" },
    { SafariAutoFillKind::passkey, u"passkey", nullptr, SafariPressTarget::button, false, u"Safari's passkey sheet" },
    { SafariAutoFillKind::card, u"card", u"_handleInsertFromCreditCardsCommand:", SafariPressTarget::field, true,
        u"Safari's credit card AutoFill" },
    { SafariAutoFillKind::contact, u"contact", u"_handleInsertFromContactsCommand:", SafariPressTarget::field, false,
        u"Safari's contact AutoFill" },
    { SafariAutoFillKind::applePay, u"apple_pay", nullptr, SafariPressTarget::button, false,
        u"Apple Pay (for you to confirm with Touch ID)" },
} };

constexpr std::array<SafariAutoFillKind, 5> kinds { SafariAutoFillKind::password, SafariAutoFillKind::passkey,
    SafariAutoFillKind::card, SafariAutoFillKind::contact, SafariAutoFillKind::applePay };

const Row& row(SafariAutoFillKind kind)
{
    return *std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.kind == kind; });
}

} // namespace

std::span<const SafariAutoFillKind> allKinds()
{
    return kinds;
}

QString rawValue(SafariAutoFillKind kind)
{
    return QString::fromUtf16(row(kind).raw);
}

std::optional<SafariAutoFillKind> fromRawValue(QStringView text)
{
    for (const Row& r : rows)
        if (text == QStringView(r.raw))
            return r.kind;
    return std::nullopt;
}

std::optional<QString> menuIdentifier(SafariAutoFillKind kind)
{
    if (const char16_t* identifier = row(kind).menuIdentifier)
        return QString::fromUtf16(identifier);
    return std::nullopt;
}

SafariPressTarget pressTarget(SafariAutoFillKind kind)
{
    return row(kind).target;
}

bool fillsSecret(SafariAutoFillKind kind)
{
    return row(kind).fillsSecret;
}

QString sheetName(SafariAutoFillKind kind)
{
    return QString::fromUtf16(row(kind).sheetName);
}

} // namespace tandrel::SafariAutoFill
