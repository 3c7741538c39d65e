// Safari's AutoFill presser over the simulated desktop.
#include "MacKit/SafariAutoFill/AXSafariSheets.h"

#include "support/Await.h"
#include "support/SimulatedDesktop.h"
#include "tests/MacKit/AppControl/ActionFailure.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Safari with a checkout page in its front window, a frame inside it, a window behind it, and an Edit
// menu whose AutoFill item opens the AutoFill panel; a press of the Pay button opens a sheet.
const QByteArray safariDesktop = R"({"trusted": true, "apps": [
  {"pid": 40, "name": "Safari", "bundleId": "com.apple.Safari",
   "windows": [
    {"AXTitle": "Checkout", "AXFocused": true, "AXMain": true, "id": "front", "AXPosition": [0, 0], "AXSize": [1000, 800],
     "AXChildren": [
      {"AXRole": "AXToolbar", "AXPosition": [0, 0], "AXSize": [1000, 50],
       "AXChildren": [{"AXRole": "AXButton", "AXTitle": "Back", "actions": ["AXPress"], "AXPosition": [10, 10], "AXSize": [30, 30]}]},
      {"AXRole": "AXScrollArea", "AXPosition": [0, 50], "AXSize": [1000, 750], "AXChildren": [
       {"AXRole": "AXWebArea", "AXURL": "https://Shop.Example:443/checkout", "AXPosition": [0, 50], "AXSize": [1000, 750],
        "AXChildren": [
         {"AXRole": "AXTextField", "AXTitle": "Email", "id": "email", "AXPosition": [100, 100], "AXSize": [300, 20], "actions": ["AXPress"],
          "on": {"AXPress": [{"set": "self", "attributes": {"AXDescription": "pressed"}}]}},
         {"AXRole": "AXTextField", "AXTitle": "Card", "AXPosition": [100, 140], "AXSize": [300, 20]},
         {"AXRole": "AXButton", "AXTitle": "Pay", "AXPosition": [100, 200], "AXSize": [200, 40], "actions": ["AXPress"],
          "on": {"AXPress": [{"add": "front", "element": {"AXRole": "AXSheet"}}]},
          "AXChildren": [{"AXRole": "AXStaticText", "AXTitle": "Pay with Apple Pay", "AXPosition": [110, 210], "AXSize": [100, 20]}]},
         {"AXRole": "AXStaticText", "AXTitle": "Total", "AXPosition": [100, 300], "AXSize": [200, 20]},
         {"AXRole": "AXLink", "AXTitle": "Terms", "AXPosition": [100, 350], "AXSize": [100, 20]},
         {"AXRole": "AXGroup", "AXPosition": [500, 100], "AXSize": [300, 200], "AXChildren": [
          {"AXRole": "AXWebArea", "AXURL": "https://shop.example/frame", "AXPosition": [500, 100], "AXSize": [300, 200],
           "AXChildren": [{"AXRole": "AXTextField", "AXTitle": "Framed", "AXPosition": [520, 120], "AXSize": [200, 20], "actions": ["AXPress"]}]}]}]}]}]},
    {"AXTitle": "Behind", "AXPosition": [1100, 0], "AXSize": [500, 500], "AXChildren": [
     {"AXRole": "AXWebArea", "AXURL": "https://shop.example/", "AXPosition": [1100, 0], "AXSize": [500, 500],
      "AXChildren": [{"AXRole": "AXTextField", "AXTitle": "Elsewhere", "AXPosition": [1200, 100], "AXSize": [200, 20], "actions": ["AXPress"]}]}]}],
   "menuBar": {"AXRole": "AXMenuBar", "AXChildren": [
    {"AXRole": "AXMenuBarItem", "AXTitle": "File", "menu": {"AXRole": "AXMenu", "AXChildren": [{"AXRole": "AXMenuItem", "AXTitle": "Close"}]}},
    {"AXRole": "AXMenuBarItem", "AXTitle": "Edit", "actions": ["AXPress"],
     "on": {"AXPress": [{"set": "log", "attributes": {"AXValue": "edit opened"}}]},
     "menu": {"AXRole": "AXMenu", "actions": ["AXCancel"],
      "on": {"AXCancel": [{"set": "log", "attributes": {"AXValue": "cancelled"}}]},
      "AXChildren": [
       {"AXRole": "AXMenuItem", "AXTitle": "Copy"},
       {"AXRole": "AXMenuItem", "AXTitle": "AutoFill", "AXIdentifier": "_NSMenuItemAutoFillIdentifier", "actions": ["AXPress"],
        "AXChildren": [{"AXRole": "AXMenu", "AXChildren": [
         {"AXRole": "AXMenuItem", "AXIdentifier": "_handleInsertFromPasswordsCommand:", "AXEnabled": true, "actions": ["AXPress"],
          "on": {"AXPress": [{"launch": {"pid": 90, "bundleId": "com.apple.AutoFillPanelService",
                                          "windows": [{"AXTitle": "Passwords", "AXSize": [300, 200]}]}}]}},
         {"AXRole": "AXMenuItem", "AXIdentifier": "_handleInsertFromCreditCardsCommand:", "AXEnabled": false, "actions": ["AXPress"],
          "on": {"AXPress": [{"set": "log", "attributes": {"AXValue": "disabled item pressed"}}]}},
         {"AXRole": "AXMenuItem", "AXIdentifier": "_handleInsertFromContactsCommand:", "AXEnabled": true, "actions": ["AXPress"],
          "on": {"AXPress": [{"launch": {"pid": 91, "bundleId": "com.apple.AutoFillPanelService",
                                          "windows": [{"AXTitle": "Tiny", "AXSize": [59, 200]}, {"AXTitle": "Flat", "AXSize": [300, 29]}]}}]}}]}]},
       {"AXRole": "AXStaticText", "id": "log", "AXValue": "idle"}]}}]}},
  {"pid": 50, "name": "Notes", "bundleId": "com.apple.Notes"}]})";

// Drives a presser against a desktop described in JSON. Presses run the "on" steps of that JSON,
// so a test learns what was pressed by reading attributes back. The presser's closures point into
// this fixture, which must outlive it.
class AXSafariSheetsTest : public ::testing::Test {
protected:
    explicit AXSafariSheetsTest(const QByteArray& json = safariDesktop)
        : desktop(test::simulatedDesktop(json))
    {
    }
    // Builds a presser on whatever desktop holds at the time of the call. A test that assigns a
    // new desktop has to call this again, since a presser made earlier was given the previous one.
    AXSafariSheets sheets()
    {
        return AXSafariSheets(desktop, desktop, [this](double seconds) { return pause(seconds); }, [this] { return now; });
    }
    // Takes the place of a real wait: it notes the length, moves the clock on by it and finishes
    // at once. Moving now matters, because a probe loop bounded by the clock would otherwise see
    // no time pass. Two pauses of 0.3 take now from 100 to about 100.6.
    QCoro::Task<void> pause(double seconds)
    {
        pauses.push_back(seconds);
        now += seconds;
        co_return;
    }
    AXElement safari() { return desktop->application(40); }
    // Finds an element by title under Safari and reads one attribute. An answer that isn't text
    // comes back as nullopt, so a comparison fails rather than throws.
    std::optional<QString> text(const QString& title, const QString& attribute)
    {
        const AXElement element = test::findElement(*desktop, safari(), title);
        const Accessibility::Answer answer = desktop->copyAttribute(element, attribute);
        const auto* value = std::get_if<QString>(&answer.value.value);
        return value ? std::optional(*value) : std::nullopt;
    }
    // Reads the text element that the menu's press and cancel steps write to. It goes by position,
    // not by id: Edit's first child is the menu, and the menu's last child is the log. An item
    // placed after it in the JSON would be read instead.
    QString log()
    {
        const AXElement edit = test::findElement(*desktop, safari(), u"Edit"_s);
        const AXElement menu = std::get<AXElement>(std::get<std::vector<AXValue>>(desktop->copyAttribute(edit, u"AXChildren"_s).value.value).front().value);
        const auto items = std::get<std::vector<AXValue>>(desktop->copyAttribute(menu, u"AXChildren"_s).value.value);
        return std::get<QString>(desktop->copyAttribute(std::get<AXElement>(items.back().value), u"AXValue"_s).value.value);
    }

    std::shared_ptr<DesktopWorkspace> desktop;
    // In seconds; the presser reads it through the closure from sheets(), and pause() advances it.
    double now = 100;
    std::vector<double> pauses;
};

// Checks the refusal rules on plain values, with no desktop. The first row breaks several rules at
// once, with no page and an image role, yet only the window is named, so that check has to come
// first. Reordering the checks can change what the user is told.
TEST(SafariPageHitTest, RefusesInItsOrder)
{
    const QString origin = u"https://shop.example"_s;
    // Each entry in urls is one web area around the spot, and an empty entry is an address that
    // couldn't be read. Two entries mean a frame, which is refused even when both addresses are on
    // the approved site.
    const auto hit = [](bool front, std::vector<std::optional<QString>> urls, const char* role) {
        return SafariPageHit { front, std::move(urls), QString::fromLatin1(role) };
    };
    const std::optional<QString> page = u"https://shop.example/pay"_s;
    struct Case {
        const char* name;
        SafariPageHit hit;
        SafariPressTarget target;
        std::optional<QString> refusal;
    } cases[] = {
        { "another window first", hit(false, {}, "AXImage"), SafariPressTarget::field,
            u"That spot is in another window, not the approved Safari tab, so nothing was pressed."_s },
        { "outside the page", hit(true, {}, "AXButton"), SafariPressTarget::button,
            u"That spot isn't inside the web page, so nothing was pressed."_s },
        { "a frame of the same site", hit(true, { page, page }, "AXTextField"), SafariPressTarget::field,
            u"That spot is inside a frame from another page, so nothing was pressed."_s },
        { "an address not read", hit(true, { std::nullopt }, "AXTextField"), SafariPressTarget::field,
            u"That spot isn't on the approved site, so nothing was pressed."_s },
        { "another site", hit(true, { u"https://shop.example.evil/"_s }, "AXTextField"), SafariPressTarget::field,
            u"That spot isn't on the approved site, so nothing was pressed."_s },
        { "another port", hit(true, { u"https://shop.example:8443/"_s }, "AXTextField"), SafariPressTarget::field,
            u"That spot isn't on the approved site, so nothing was pressed."_s },
        { "no web address", hit(true, { u"about:blank"_s }, "AXTextField"), SafariPressTarget::field,
            u"That spot isn't on the approved site, so nothing was pressed."_s },
        { "a field", hit(true, { u"HTTPS://Shop.Example:443/x"_s }, "AXSearchField"), SafariPressTarget::field, std::nullopt },
        { "a link for a button", hit(true, { page }, "AXLink"), SafariPressTarget::button, std::nullopt },
        { "a button for a field", hit(true, { page }, "AXButton"), SafariPressTarget::field,
            u"That spot isn't a form field (AXButton), so nothing was pressed."_s },
        { "text for a button", hit(true, { page }, "AXStaticText"), SafariPressTarget::button,
            u"That spot isn't a button or link (AXStaticText), so nothing was pressed."_s },
        { "no role", hit(true, { page }, ""), SafariPressTarget::button,
            u"That spot isn't a button or link (), so nothing was pressed."_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hit.refusal(origin, c.target), c.refusal) << c.name;
}

// Aims at points inside the rectangles of the JSON desktop, so a changed AXPosition or AXSize
// there can move a point onto another element. The calls share one desktop, and earlier presses
// leave their marks on it: a description, the focus and a sheet.
TEST_F(AXSafariSheetsTest, PressesOnlyACheckedSpotOfTheApprovedPage)
{
    AXSafariSheets pressing = sheets();
    const QString origin = u"https://shop.example"_s;
    const auto press = [&](double x, double y, SafariPressTarget target) {
        return test::actionFailure(pressing.pressInPage(ScreenPoint { x, y }, origin, target));
    };
    // The point lies in the Email field, which spans x 100 to 400 and y 100 to 120. The result is
    // the role of the element pressed.
    EXPECT_EQ(awaitTask(pressing.pressInPage(ScreenPoint { 150, 110 }, origin, SafariPressTarget::field)), u"AXTextField"_s);
    EXPECT_EQ(text(u"Email"_s, u"AXDescription"_s), u"pressed"_s);
    EXPECT_EQ(desktop->copyAttribute(test::findElement(*desktop, safari(), u"Email"_s), u"AXFocused"_s).value, (AXValue { AXNumber { 1, true } }));
    EXPECT_EQ(desktop->messagingTimeout(safari()), 2);
    // Its press fails, but the field has focus and so Safari's AutoFill in reach.
    EXPECT_EQ(awaitTask(pressing.pressInPage(ScreenPoint { 150, 150 }, origin, SafariPressTarget::field)), u"AXTextField"_s);

    // The text inside a button presses the button.
    EXPECT_EQ(awaitTask(pressing.pressInPage(ScreenPoint { 120, 215 }, origin, SafariPressTarget::button)), u"AXButton"_s);
    // Pay's press step adds an AXSheet to the front window, and that sheet is what this probe
    // finds.
    EXPECT_TRUE(awaitTask(pressing.sheetShown(SafariAutoFillKind::applePay, 0)));

    // At 250, 235 the spot is in Pay (x 100 to 300, y 200 to 240) but clear of its text (x 110 to
    // 210, y 210 to 230), so the button itself is hit. The Terms link offers no AXPress action and
    // is refused, whereas the Card field, equally without one, was accepted for its focus.
    struct Case {
        const char* name;
        double x, y;
        SafariPressTarget target;
        QString error;
    } cases[] = {
        { "plain text", 150, 305, SafariPressTarget::button, u"That spot isn't a button or link (AXStaticText), so nothing was pressed."_s },
        { "a button for a field", 250, 235, SafariPressTarget::field, u"That spot isn't a form field (AXButton), so nothing was pressed."_s },
        { "a frame of the same site", 550, 125, SafariPressTarget::field, u"That spot is inside a frame from another page, so nothing was pressed."_s },
        { "the toolbar", 20, 20, SafariPressTarget::button, u"That spot isn't inside the web page, so nothing was pressed."_s },
        { "another window", 1250, 105, SafariPressTarget::field, u"That spot is in another window, not the approved Safari tab, so nothing was pressed."_s },
        { "nothing there", 5000, 5000, SafariPressTarget::field,
            u"Tandrel couldn't find that spot in Safari's window. Make sure the Safari window is visible and not covered."_s },
        { "a link that refuses", 120, 355, SafariPressTarget::button, u"Safari didn't let Tandrel press that link."_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(press(c.x, c.y, c.target), c.error) << c.name;
    // The same point worked at the start of the test; only the origin differs, so the earlier
    // success doesn't carry over.
    EXPECT_EQ(test::actionFailure(pressing.pressInPage(ScreenPoint { 150, 110 }, u"https://other.example"_s, SafariPressTarget::field)),
        u"That spot isn't on the approved site, so nothing was pressed."_s);
}

// Follows the menu path: Edit, its AutoFill item, then the entry with the given identifier. A
// disabled entry gives false and the opened menu is cancelled rather than left on screen; an
// absent one gives false too.
TEST_F(AXSafariSheetsTest, OpensTheAutoFillItemOrCancelsItsMenu)
{
    AXSafariSheets pressing = sheets();
    EXPECT_FALSE(awaitTask(pressing.sheetShown(SafariAutoFillKind::password, 0)));
    // The probe before this paused as well, and its wait would spoil the exact list checked below.
    pauses.clear();
    EXPECT_TRUE(awaitTask(pressing.pressAutoFillItem(u"_handleInsertFromPasswordsCommand:"_s)));
    EXPECT_EQ(pauses, (std::vector<double> { 0.3, 0.3 }));
    EXPECT_EQ(log(), u"edit opened"_s) << "the menu was opened, and not cancelled";
    // The press launched the panel service with a 300 by 200 window. A password counts as shown
    // when that app has such a window, while a passkey is looked for as a sheet on Safari's own
    // window.
    EXPECT_TRUE(awaitTask(pressing.sheetShown(SafariAutoFillKind::password, 3)));
    EXPECT_FALSE(awaitTask(pressing.sheetShown(SafariAutoFillKind::passkey, 0))) << "the panel is no sheet on Safari's window";

    EXPECT_FALSE(awaitTask(pressing.pressAutoFillItem(u"_handleInsertFromCreditCardsCommand:"_s)));
    EXPECT_EQ(log(), u"cancelled"_s) << "a disabled item is never pressed";
    EXPECT_FALSE(awaitTask(pressing.pressAutoFillItem(u"_handleInsertFromNothing:"_s)));
}

// The contact entry launches two windows that each fall short on one side: one is 59 wide and 200
// high, the other 300 wide and 29 high. Neither counts, so one long side doesn't make up for a
// short one.
TEST_F(AXSafariSheetsTest, TinyPanelWindowsAreNoSheetAndEachProbeIsPaced)
{
    AXSafariSheets pressing = sheets();
    EXPECT_TRUE(awaitTask(pressing.pressAutoFillItem(u"_handleInsertFromContactsCommand:"_s)));
    pauses.clear();
    EXPECT_FALSE(awaitTask(pressing.sheetShown(SafariAutoFillKind::contact, 0)));
    EXPECT_EQ(pauses, (std::vector<double> { 0.25 })) << "within 0 probes once";
    pauses.clear();
    // A limit of 1 second holds four waits of 0.25, all in simulated time.
    EXPECT_FALSE(awaitTask(pressing.sheetShown(SafariAutoFillKind::contact, 1)));
    EXPECT_EQ(pauses.size(), 4u);
}

// Swaps in a Safari with no windows, an Edit menu without AutoFill and a second menu bar item that
// has no menu at all, on a desktop that isn't trusted.
class AXSafariSheetsWithoutMenuTest : public AXSafariSheetsTest {
protected:
    AXSafariSheetsWithoutMenuTest()
        : AXSafariSheetsTest(R"({"trusted": false, "apps": [{"pid": 40, "bundleId": "com.apple.Safari",
            "menuBar": {"AXRole": "AXMenuBar", "AXChildren": [{"AXRole": "AXMenuBarItem", "AXTitle": "Edit",
              "menu": {"AXRole": "AXMenu", "AXChildren": [{"AXRole": "AXMenuItem", "AXTitle": "Copy"}]}},
              {"AXRole": "AXMenuBarItem", "AXTitle": "Empty"}]}}]})")
    {
    }
};

// Takes away more of Safari at each stage, from the AutoFill item to the menu bar to the app, and
// checks that the message names the missing piece. A press fails with an error here, unlike the
// plain false for an entry missing inside an AutoFill menu that exists. The sheet probe just
// answers false, even with no Safari.
TEST_F(AXSafariSheetsWithoutMenuTest, SaysWhatIsMissing)
{
    AXSafariSheets pressing = sheets();
    EXPECT_FALSE(pressing.isTrusted());
    EXPECT_EQ(test::actionFailure(pressing.pressAutoFillItem(u"_handleInsertFromPasswordsCommand:"_s)),
        u"Safari's Edit menu has no AutoFill item on this Mac (it needs macOS Sonoma or later)."_s);
    EXPECT_FALSE(awaitTask(pressing.sheetShown(SafariAutoFillKind::passkey, 0))) << "no window";

    // This Safari has no menu bar, so the failure comes before the identifier is looked at, and
    // any text would do for it.
    desktop = test::simulatedDesktop(R"({"apps": [{"pid": 40, "bundleId": "com.apple.Safari"}]})");
    AXSafariSheets bare = sheets();
    EXPECT_EQ(test::actionFailure(bare.pressAutoFillItem(u"x"_s)), u"Tandrel couldn't reach Safari's menu bar."_s);

    desktop = test::simulatedDesktop(R"({"apps": []})");
    AXSafariSheets none = sheets();
    EXPECT_EQ(test::actionFailure(none.pressInPage(ScreenPoint {}, u"https://a.example"_s, SafariPressTarget::field)),
        u"Safari isn't open on this Mac."_s);
    EXPECT_EQ(test::actionFailure(none.pressAutoFillItem(u"x"_s)), u"Safari isn't open on this Mac."_s);
    EXPECT_FALSE(awaitTask(none.sheetShown(SafariAutoFillKind::applePay, 0)));
}

} // namespace
