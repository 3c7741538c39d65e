#include "QuickScene.h"

#include <gtest/gtest.h>

namespace {

TEST(TandrelPasskeyButton, NamesItsAuthenticationAndRunsItsAction)
{
    // The hint is read from the button's first child, which carries the accessibility description.
    // The raw value "passcode" must appear there as its display name, "Passcode".
    QuickScene scene(R"(Item {
        width: 300; height: 60
        property int pressed: 0
        property string hint: passkey.children[0].Accessible.description
        TandrelPasskeyButton { id: passkey; width: 300; title: "Continue with passkey"; biometry: "passcode"; action: function () { parent.pressed++ } }
    })",
        300, 60);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    EXPECT_EQ(scene.item("symbol")->property("name").toString(), "person.badge.key");
    EXPECT_EQ(scene.root()->property("hint").toString(), "Uses Passcode");
    EXPECT_GE(scene.item("button")->height(), 52);
    scene.click(scene.item("button"));
    EXPECT_EQ(scene.root()->property("pressed").toInt(), 1);
}

// No onGoogle handler is given, and that alone hides the Google button.
TEST(TandrelSignInButtons, WithoutGoogleTwoButtonsTwelveApart)
{
    QuickScene scene("TandrelSignInButtons { width: 300 }", 300, 200);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    QQuickItem* apple = scene.item("apple");
    QQuickItem* gitHub = scene.item("gitHub");
    EXPECT_FALSE(scene.item("google")->isVisible());
    // Measured from the bottom edge of the upper button to the top edge of the lower one.
    EXPECT_DOUBLE_EQ(gitHub->y() - (apple->y() + apple->height()), 12);
    EXPECT_DOUBLE_EQ(apple->height(), 52);
    // Two buttons and one gap make 116. The hidden Google button must add neither its height nor a
    // second gap.
    EXPECT_DOUBLE_EQ(scene.root()->height(), 52 + 12 + 52);
}

TEST(TandrelSignInButtons, TheAppleStandInIsBlackInLightAndWhiteInDark)
{
    for (bool dark : { false, true }) {
        // Declared before the scene, so the appearance is set when the buttons are created and
        // still holds while the scene is destroyed. A new scope is made on each pass.
        AppearanceScope appearance(dark);
        QuickScene scene("TandrelSignInButtons { width: 300 }", 300, 200);
        ASSERT_TRUE(scene) << qPrintable(scene.errors());
        const QColor fill = scene.item("appleFill")->property("fillColor").value<QColor>();
        EXPECT_EQ(fill, dark ? QColor(Qt::white) : QColor(Qt::black)) << dark;
    }
}

TEST(TandrelSignInButtons, MissingMarksShowTheirFallbackSymbols)
{
    // An empty onGoogle function is enough to show the Google button, which this test needs. The
    // Apple handlers store their arguments in the root so they can be read later.
    QuickScene scene(R"(Column {
        property var requested: null
        property var completed: null
        TandrelSignInButtons {
            width: 300
            onGoogle: function () {}
            appleRequest: function (request) { request.requestedScopes = ["email"]; parent.requested = request }
            appleCompletion: function (result) { parent.completed = result }
        }
    })",
        300, 300);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    struct Row {
        const char* button;
        const char* fallback;
    };
    for (const Row& row :
        { Row { "gitHub", "chevron.left.forwardslash.chevron.right" }, Row { "google", "g.circle" } }) {
        QQuickItem* button = scene.item(QLatin1String(row.button));
        // An item inside a hidden parent reports itself as hidden, so the button must be visible
        // for the checks on its children to mean anything.
        ASSERT_TRUE(button->isVisible()) << row.button;
        QQuickItem* fallback = QuickScene::item(button, "fallback");
        EXPECT_TRUE(fallback->isVisible()) << row.button;
        EXPECT_FALSE(QuickScene::item(button, "mark")->isVisible()) << row.button;
        EXPECT_EQ(fallback->property("name").toString(), QLatin1String(row.fallback));
        // The fallback is pinned at 18 by 18 so that it takes a fixed space in the button.
        EXPECT_DOUBLE_EQ(fallback->width(), 18);
        EXPECT_DOUBLE_EQ(fallback->height(), 18);
    }
    // The stand-in hands the caller a request to fill, then a result that carries why it failed.
    scene.click(scene.item("apple"));
    // The scopes written by the handler are still in the stored request, which shows that
    // appleRequest ran and could fill it.
    const QVariantMap request = scene.root()->property("requested").toMap();
    EXPECT_EQ(request.value("requestedScopes").toStringList(), QStringList { "email" });
    const QVariantMap result = scene.root()->property("completed").toMap();
    // A failed sign-in reaches the same completion handler as any other result: no authorization,
    // and an error text that is not empty.
    EXPECT_TRUE(result.value("authorization").isNull());
    EXPECT_FALSE(result.value("error").toString().isEmpty());
}

} // namespace
