#include "MacKit/Safari/SafariAutoFillKind.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

TEST(SafariAutoFillKindTest, RawValuesInOrderAndNothingElse)
{
    // The order is the one the agent's refusal lists.
    QStringList raw;
    for (const SafariAutoFillKind kind : SafariAutoFill::allKinds()) {
        raw << SafariAutoFill::rawValue(kind);
        EXPECT_EQ(SafariAutoFill::fromRawValue(raw.last()), kind);
    }
    EXPECT_EQ(raw, (QStringList { u"password"_s, u"passkey"_s, u"card"_s, u"contact"_s, u"apple_pay"_s }));
    for (const QString& text : { u"applePay"_s, u"Password"_s, u" card"_s, u""_s })
        EXPECT_EQ(SafariAutoFill::fromRawValue(text), std::nullopt) << text.toStdString();
}

TEST(SafariAutoFillKindTest, SecretsAreFilledOnlyFromFieldsThroughTheMenu)
{
    // A kind that puts a saved secret into the page is one Safari's AutoFill menu brings up on a field.
    for (const SafariAutoFillKind kind : SafariAutoFill::allKinds()) {
        const bool throughMenu = SafariAutoFill::menuIdentifier(kind).has_value();
        EXPECT_EQ(throughMenu, SafariAutoFill::pressTarget(kind) == SafariPressTarget::field) << SafariAutoFill::rawValue(kind).toStdString();
        if (SafariAutoFill::fillsSecret(kind))
            EXPECT_TRUE(throughMenu) << SafariAutoFill::rawValue(kind).toStdString();
    }
    EXPECT_EQ(SafariAutoFill::menuIdentifier(SafariAutoFillKind::card), u"_handleInsertFromCreditCardsCommand:"_s);
    EXPECT_EQ(SafariAutoFill::sheetName(SafariAutoFillKind::applePay), u"Apple Pay (for you to confirm with Touch ID)"_s);
}

} // namespace
