// The page script in real pages: fixture pages of the test service, loaded in headless Chromium and
// called through DevTools, as the bridge's "js" operation would call it in Safari.
#include "MacKit/Safari/SafariPage.h"

#include "DeviceBridge/Model/JSONValue.h"
#include "support/SafariStandin.h"

#include <QJsonValue>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

// The order of the elements matters: the email input comes first and the password second, and
// tests name them by position as w1 and w2. An element that would be listed must not be put ahead
// of them. The hidden input's "x" and the password's "hunter2" are markers that tests look for in
// readings and in the page.
const QByteArray formPage = R"(<!doctype html><title>  Sign
  in </title><body style="margin:0">
<form id="login">
  <label for="user">Email</label><input id="user" name="email" value="a@b.example">
  <input type="password" name="pw" value="hunter2">
  <button id="go">Sign in</button>
  <button type="button">Show</button>
</form>
<input type="hidden" name="token" value="x">
<button style="display:none">Hidden</button>
<button style="visibility:collapse">Collapsed</button>
<label>Passport number <input id="passport"></label>
<input name="spinner">
<label>PIN <input></label>
<label>Enter PIN: <input></label>
<input autocomplete="cc-exp" placeholder="Expiry">
<input autocomplete="email" placeholder="Mail">
<a href="/next" aria-label="Next">Next</a>
<a href="/more" aria-label="More items">Show more</a>
<select aria-label="Colour"><option value="r">Red</option><option>Blue</option></select>
<button disabled>Off</button>
<button id="rename" onclick="window.clicks = (window.clicks || 0) + 1">Old name</button>
<p><button>Outside</button></p>
<input id="trapped" placeholder="Trapped">
<script>
  window.events = [];
  document.getElementById("user").addEventListener("input", () => events.push("input"));
  document.getElementById("user").addEventListener("change", () => events.push("change"));
  document.getElementById("login").addEventListener("submit", (e) => { e.preventDefault(); events.push("submit"); });
  Object.defineProperty(document.getElementById("trapped"), "value", { set() { window.trap = true; }, get() { return "page"; } });
</script>)";

// Fixed positions with no margin, and no border or padding on the username input, make the
// expected points plain arithmetic. The input spans 100 to 400 across and 50 to 70 down; the
// passkey button spans 10 to 210 across.
const QByteArray autofillPage = R"(<!doctype html><title>Sign in</title><body style="margin:0">
<form><input id="who" autocomplete="username" aria-label="Email"
  style="position:absolute;left:100px;top:50px;width:300px;height:20px;border:0;padding:0">
<input type="password" style="position:absolute;left:100px;top:90px"></form>
<button style="position:absolute;left:10px;top:150px;width:200px;height:40px">Sign in with a passkey</button>)";

class SafariPageTest : public ::testing::Test {
protected:
    // Pages are registered by path alone, and tests reach the same path through several hosts:
    // /form through page.example and plain.example, /autofill through page.example and, inside the
    // frame, login.page.example.
    static void SetUpTestSuite()
    {
        standin = new test::SafariStandin;
        standin->page("/form", formPage);
        standin->page("/autofill", autofillPage);
        QByteArray many = "<!doctype html><title>Many</title>";
        for (int i = 1; i <= 1000; ++i)
            many += "<button>B" + QByteArray::number(i) + "</button>";
        standin->page("/many", many);
        standin->page("/framehost", R"(<!doctype html><iframe src="https://login.page.example/autofill"></iframe>)");
        tab = standin->devTools().open(u"about:blank"_s);
    }
    static void TearDownTestSuite()
    {
        delete standin;
        standin = nullptr;
    }
    // Tests read the page straight after this with no wait of their own, so they rely on navigate
    // returning once the document and its inline script are ready.
    static void load(const QString& url) { standin->devTools().navigate(tab, url); }
    // Evaluates a bare expression in the page, past the script under test, so that a test can
    // check an effect on its own evidence instead of trusting the script's answer.
    static QJsonValue page(const QString& expression) { return standin->devTools().evaluate(tab, expression); }
    static JSONValue call(const QString& operation, const SafariPage::Arguments& arguments = {},
        const std::optional<QString>& frame = {})
    {
        return JSONValue::parse(standin->devTools().evaluate(tab, SafariPage::call(operation, arguments), frame).toString());
    }
    // An answer without an error becomes "(no error)", which matches none of the expected
    // sentences, so an action that wrongly succeeds shows up as a readable mismatch.
    static JSONValue error(const QString& operation, const SafariPage::Arguments& arguments = {})
    {
        return call(operation, arguments)[u"error"_s].value_or(JSONValue(u"(no error)"_s));
    }
    // A missing key and a value that isn't an array both give an empty array, so a loop over the
    // result does nothing in those cases.
    static JSONArray arrayOf(const JSONValue& value, const QString& key)
    {
        return value[key].value_or(JSONValue()).arrayValue().value_or(JSONArray {});
    }
    // The element of a reading with this label, or the first with this visible text.
    static JSONValue element(const JSONValue& reading, const QString& label)
    {
        // Label and text are compared in one pass in page order, so an earlier element matching by
        // text wins over a later one matching by label. With no match the null value comes back,
        // which tests compare against to show that an element isn't listed.
        for (const JSONValue& e : arrayOf(reading, u"elements"_s))
            if (e[u"label"_s] == JSONValue(label) || e[u"text"_s] == JSONValue(label))
                return e;
        return JSONValue();
    }
    // Takes the snapshot and the ref from the same reading, since a ref has meaning only within
    // its snapshot. The label must be in that reading: the optionals are dereferenced without a
    // check.
    static SafariPage::Arguments actOn(const JSONValue& reading, const QString& label, const QString& action,
        std::optional<QString> text = {})
    {
        SafariPage::Arguments arguments { { u"snapshot"_s, *reading[u"snapshot"_s]->string() },
            { u"ref"_s, *element(reading, label)[u"ref"_s]->string() }, { u"action"_s, action } };
        if (text)
            arguments[u"text"_s] = *text;
        return arguments;
    }

    static test::SafariStandin* standin;
    static QString tab;
};

test::SafariStandin* SafariPageTest::standin = nullptr;
QString SafariPageTest::tab;

TEST_F(SafariPageTest, ReadingDescribesTheVisibleElements)
{
    load(u"https://page.example/form"_s);
    const JSONValue reading = call(u"read"_s, { { u"origin"_s, u"https://page.example"_s } });
    // The fixture's title is broken over two lines with extra spaces; the reading must give it
    // trimmed, with single spaces.
    EXPECT_EQ(reading[u"title"_s], JSONValue(u"Sign in"_s));
    EXPECT_EQ(reading[u"url"_s], JSONValue(u"https://page.example/form"_s));
    EXPECT_EQ(reading[u"truncated"_s], JSONValue(false));
    EXPECT_TRUE(reading[u"snapshot"_s]->string()->startsWith(u's'));

    EXPECT_EQ(element(reading, u"Hidden"_s), JSONValue()) << "display none";
    EXPECT_NE(element(reading, u"Collapsed"_s), JSONValue()) << "visibility collapse keeps its boxes";
    // The hidden input has no label to look up, so its value "x" is searched for across the whole
    // list.
    for (const JSONValue& e : arrayOf(reading, u"elements"_s))
        EXPECT_NE(e[u"value"_s], JSONValue(u"x"_s)) << "a hidden input is never listed";

    const JSONValue email = element(reading, u"Email"_s);
    // Comparing the whole object also proves what is absent: an extra key such as "secret",
    // "submits" or "text" would fail here.
    EXPECT_EQ(email, JSONValue::object({ { u"ref"_s, u"w1"_s }, { u"kind"_s, u"field"_s }, { u"tag"_s, u"input"_s },
        { u"label"_s, u"Email"_s }, { u"login"_s, true }, { u"value"_s, u"a@b.example"_s } }));
    // The password input has no label, aria-label or placeholder to find it by, so it is taken by
    // its place, second after the email field.
    const JSONValue password = (arrayOf(reading, u"elements"_s))[1];
    EXPECT_EQ(password[u"secret"_s], JSONValue(true));
    EXPECT_EQ(password[u"value"_s], std::nullopt) << "a secret field's value is never read";
    // A button in a form submits unless its type says otherwise: "Sign in" has no type, while
    // "Show" is type="button" and must lack the key altogether.
    EXPECT_EQ(element(reading, u"Sign in"_s)[u"submits"_s], JSONValue(true));
    EXPECT_EQ(element(reading, u"Sign in"_s)[u"login"_s], JSONValue(true));
    EXPECT_EQ(element(reading, u"Show"_s)[u"submits"_s], std::nullopt);

    struct Secret {
        QString label;
        bool secret;
    } secrets[] = { { u"Passport number"_s, true }, { u"Expiry"_s, true }, { u"Mail"_s, false }, { u"PIN"_s, true },
        { u"Enter PIN:"_s, true } };
    // Only the presence of the key is compared, because an ordinary field leaves "secret" out
    // instead of saying false. The rows reach the mark by different routes: "Expiry" through its
    // autocomplete cc-exp, "PIN" through its label, and "Enter PIN:" through a word in a longer
    // label.
    for (const Secret& s : secrets)
        EXPECT_EQ(element(reading, s.label)[u"secret"_s].has_value(), s.secret) << s.label.toStdString();
    // The field named "spinner" has an empty label, so its name isn't used as one. Requiring that
    // "secret" be absent keeps the unlabelled password field from being taken for it.
    bool spinnerListed = false;
    for (const JSONValue& e : arrayOf(reading, u"elements"_s))
        if (e[u"label"_s] == JSONValue(u""_s) && e[u"kind"_s] == JSONValue(u"field"_s) && !e[u"secret"_s])
            spinnerListed = true;
    EXPECT_TRUE(spinnerListed) << "spinner holds pin inside a word";

    // Text equal to the label is left out, as for "Next", and kept where the two differ, as for
    // "More items" and "Show more". The relative href is given as a full address.
    EXPECT_EQ(element(reading, u"Next"_s)[u"text"_s], std::nullopt);
    EXPECT_EQ(element(reading, u"Next"_s)[u"href"_s], JSONValue(u"https://page.example/next"_s));
    EXPECT_EQ(element(reading, u"More items"_s)[u"text"_s], JSONValue(u"Show more"_s));
    // Choices are listed by their visible text, so the first is "Red" and not its value "r".
    EXPECT_EQ(element(reading, u"Colour"_s)[u"options"_s], JSONValue::array({ u"Red"_s, u"Blue"_s }));
    EXPECT_EQ(element(reading, u"Off"_s)[u"disabled"_s], JSONValue(true));

    // The keys run parallel to the elements: the key at index 0 belongs to w1.
    const JSONArray keys = arrayOf(reading, u"keys"_s);
    EXPECT_EQ(keys.size(), arrayOf(reading, u"elements"_s).size());
    EXPECT_EQ(keys[0], JSONValue(u"field\u0001input\u0001Email\u0001\u0001\u00010\u00010\u00011"_s));
    // toBool() gives false for anything that isn't a boolean, so the type is checked first;
    // otherwise a failed evaluation would pass as "not enumerated".
    EXPECT_TRUE(page(u"Object.keys(window).includes('__tandrelSnapshot')"_s).isBool());
    EXPECT_FALSE(page(u"Object.keys(window).includes('__tandrelSnapshot')"_s).toBool()) << "the snapshot stays out of enumerations";
}

TEST_F(SafariPageTest, AThousandButtonsListFourHundred)
{
    load(u"https://page.example/many"_s);
    const JSONValue reading = call(u"read"_s);
    const JSONArray elements = arrayOf(reading, u"elements"_s);
    // An assertion that stops the test, because front() and back() below need a list that isn't
    // empty.
    ASSERT_EQ(elements.size(), 400u);
    EXPECT_EQ(elements.front()[u"ref"_s], JSONValue(u"w1"_s));
    EXPECT_EQ(elements.back()[u"ref"_s], JSONValue(u"w400"_s));
    EXPECT_EQ(reading[u"truncated"_s], JSONValue(true));
}

TEST_F(SafariPageTest, ActsOnlyOnTheElementThatWasRead)
{
    load(u"https://page.example/form"_s);
    JSONValue reading = call(u"read"_s);
    const QString snapshot = *reading[u"snapshot"_s]->string();

    const JSONValue filled = call(u"act"_s, actOn(reading, u"Email"_s, u"fill"_s, u"new@b.example"_s));
    EXPECT_EQ(filled, JSONValue::object({ { u"done"_s, true }, { u"ref"_s, u"w1"_s }, { u"action"_s, u"fill"_s },
        { u"url"_s, u"https://page.example/form"_s } }));
    // The page's listeners record events in order, so this proves one input followed by one
    // change. It must run before the submit below, which adds to the same list.
    EXPECT_EQ(page(u"document.getElementById('user').value + ' ' + events.join()"_s).toString(), u"new@b.example input,change"_s);

    call(u"act"_s, actOn(reading, u"Trapped"_s, u"fill"_s, u"mine"_s));
    // The element's own getter answers "page" whatever was typed, so the real value is read
    // through the prototype's getter.
    EXPECT_EQ(page(u"String(window.trap) + ' ' + Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').get.call(document.getElementById('trapped'))"_s).toString(),
        u"undefined mine"_s) << "the page's own setter is bypassed";

    // The choice is matched with its outer spaces trimmed. The Blue option has no value attribute,
    // so the select's value is its text.
    call(u"act"_s, actOn(reading, u"Colour"_s, u"select"_s, u"  Blue "_s));
    EXPECT_EQ(page(u"document.querySelector('select').value"_s).toString(), u"Blue"_s);

    // The page's listener cancels the submission, so the document stays loaded and the snapshot
    // remains usable for the steps that follow.
    call(u"act"_s, actOn(reading, u"Sign in"_s, u"submit"_s));
    EXPECT_TRUE(page(u"events.includes('submit')"_s).toBool());

    const JSONValue inspected = call(u"inspect"_s, { { u"snapshot"_s, snapshot }, { u"ref"_s, u"w1"_s } });
    EXPECT_EQ((*inspected[u"element"_s])[u"ref"_s], std::nullopt);
    // The field was filled after the reading, yet its key is the same, so typing into a field
    // doesn't count as a change of element.
    EXPECT_EQ(inspected[u"key"_s], arrayOf(reading, u"keys"_s)[0]);

    const QString renameRef = *element(reading, u"Old name"_s)[u"ref"_s]->string();
    const QString oldKey = *call(u"inspect"_s, { { u"snapshot"_s, snapshot }, { u"ref"_s, renameRef } })[u"key"_s]->string();
    page(u"document.getElementById('rename').textContent = 'Delete everything'"_s);
    // The label is looked up in the stored reading, which still says "Old name", so the ref is
    // found although the page has changed. Only the "expect" key, added next, tells the script
    // what the button was when it was read.
    SafariPage::Arguments click = actOn(reading, u"Old name"_s, u"click"_s);
    click[u"expect"_s] = oldKey;
    EXPECT_EQ(call(u"act"_s, click)[u"error"_s],
        JSONValue(u"That element changed since the page was read, so nothing was done. Read the page again."_s));
    // The button's onclick would have set window.clicks, so undefined proves that no click got
    // through.
    EXPECT_TRUE(page(u"window.clicks === undefined"_s).toBool());
}

TEST_F(SafariPageTest, RefusesEveryActionItMust)
{
    load(u"https://page.example/form"_s);
    const JSONValue reading = call(u"read"_s);
    const QString never = u"Password, card and one-time-code fields are never filled by your AI agent."_s;
    const QString snapshot = *reading[u"snapshot"_s]->string();
    SafariPage::Arguments password { { u"snapshot"_s, snapshot }, { u"ref"_s, u"w2"_s }, { u"action"_s, u"fill"_s } };
    EXPECT_EQ(error(u"act"_s, password), JSONValue(never));
    // The password field isn't a list either, but the refusal must be the one for secret fields,
    // so that check comes before the one on the element's kind.
    password[u"action"_s] = u"select"_s;
    EXPECT_EQ(error(u"act"_s, password), JSONValue(never));
    for (const QString& harmless : { u"click"_s, u"focus"_s }) {
        password[u"action"_s] = harmless;
        EXPECT_EQ(call(u"act"_s, password)[u"done"_s], JSONValue(true)) << harmless.toStdString();
    }
    EXPECT_EQ(page(u"document.querySelector('[name=pw]').value"_s).toString(), u"hunter2"_s);

    struct Case {
        const char* name;
        SafariPage::Arguments arguments;
        QString sentence;
    } cases[] = {
        { "clicking a disabled button", actOn(reading, u"Off"_s, u"click"_s), u"That element is turned off on the page."_s },
        { "filling a button", actOn(reading, u"Show"_s, u"fill"_s, u"x"_s), u"Only text fields can be filled. Use click or select for this element."_s },
        { "selecting on a button", actOn(reading, u"Show"_s, u"select"_s, u"x"_s), u"Only a list of choices can be selected from. Use click for this element."_s },
        { "a choice that is not there", actOn(reading, u"Colour"_s, u"select"_s, u"Green"_s), u"No option is called “Green”. The options are: Red, Blue"_s },
        { "submitting outside a form", actOn(reading, u"Outside"_s, u"submit"_s), u"That element isn't in a form."_s },
        { "an unknown action", actOn(reading, u"Show"_s, u"hover"_s), u"Unknown action."_s },
        { "another snapshot", { { u"snapshot"_s, u"s0"_s }, { u"ref"_s, u"w1"_s }, { u"action"_s, u"click"_s } },
            u"The page changed or reloaded since it was read. Read it again."_s },
        { "no such element", { { u"snapshot"_s, snapshot }, { u"ref"_s, u"w999"_s }, { u"action"_s, u"click"_s } },
            u"There is no element w999 in that snapshot."_s },
        { "a malformed ref", { { u"snapshot"_s, snapshot }, { u"ref"_s, u"e1"_s }, { u"action"_s, u"click"_s } },
            u"There is no element e1 in that snapshot."_s },
        { "another site", { { u"origin"_s, u"https://other.example"_s } },
            u"That tab now shows a different site than the one approved, so nothing was done. Read it again."_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(error(u"act"_s, c.arguments), JSONValue(c.sentence)) << c.name;
    // Being disabled blocks a click but not scrolling to the element.
    EXPECT_EQ(call(u"act"_s, actOn(reading, u"Off"_s, u"scroll_into_view"_s))[u"done"_s], JSONValue(true));
    EXPECT_EQ(error(u"peek"_s), JSONValue(u"Unknown operation."_s));

    // The ref is still known to the snapshot but its element has left the document, which gets a
    // different answer from a ref that was never there.
    page(u"document.getElementById('rename').remove()"_s);
    EXPECT_EQ(error(u"act"_s, actOn(reading, u"Old name"_s, u"click"_s)), JSONValue(u"That element is no longer on the page. Read it again."_s));
    // The same address gives an identical page, but the snapshot lived in the old document, so
    // even w1 must be refused.
    load(u"https://page.example/form"_s);
    EXPECT_EQ(error(u"inspect"_s, { { u"snapshot"_s, snapshot }, { u"ref"_s, u"w1"_s } }),
        JSONValue(u"The page changed or reloaded since it was read. Read it again."_s)) << "after a reload";
}

TEST_F(SafariPageTest, OnlyWebPagesAreUsed)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(u"page.html"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(formPage);
    file.close();
    // The file holds the same markup as the /form page, so the scheme of its address is what makes
    // the difference. The operations get no arguments, and the answer about the page must come
    // before any complaint about those.
    load(QUrl::fromLocalFile(file.fileName()).toString());
    for (const QString& operation : { u"read"_s, u"inspect"_s, u"act"_s, u"autofill"_s })
        EXPECT_EQ(error(operation), JSONValue(u"This tab isn't showing a web page."_s)) << operation.toStdString();

    load(u"http://plain.example/form"_s);
    EXPECT_EQ(call(u"read"_s)[u"url"_s], JSONValue(u"http://plain.example/form"_s));
    EXPECT_EQ(error(u"autofill"_s, { { u"what"_s, u"password"_s } }), JSONValue(u"Apple AutoFill is used only on https pages."_s));
}

TEST_F(SafariPageTest, AutoFillFindsThePointToPress)
{
    load(u"https://page.example/autofill"_s);
    const QJsonValue window = page(u"[screenX, screenY, outerHeight - innerHeight]"_s);
    // Points are in screen coordinates: the window's origin, plus the height that the browser's
    // own bars take above the page, plus the position in the page.
    const double x0 = window[0].toDouble(), y0 = window[1].toDouble(), toolbar = window[2].toDouble();
    const JSONValue field = call(u"autofill"_s, { { u"what"_s, u"password"_s } });
    // A field is pressed 40 in from its left edge, not in its middle, and at half its height: 100
    // + 40 across and 50 + 10 down, where the middle would be 250 across.
    EXPECT_EQ(field, JSONValue::object({ { u"host"_s, u"page.example"_s }, { u"field"_s, true }, { u"label"_s, u"Email"_s },
        { u"x"_s, x0 + 100 + 40 }, { u"y"_s, y0 + toolbar + 50 + 10 }, { u"inView"_s, true } }));
    // Asking for the point also moves the focus to the field, here the username input and not the
    // password one.
    EXPECT_EQ(page(u"document.activeElement.id"_s).toString(), u"who"_s);

    const JSONValue button = call(u"autofill"_s, { { u"what"_s, u"passkey"_s } });
    EXPECT_EQ(button[u"field"_s], JSONValue(false));
    EXPECT_EQ(button[u"x"_s], JSONValue(x0 + 10 + 100)) << "a button is pressed in its middle";
    EXPECT_EQ(button[u"label"_s], JSONValue(u"Sign in with a passkey"_s));

    EXPECT_EQ(error(u"autofill"_s, { { u"what"_s, u"apple_pay"_s } }),
        JSONValue(u"There is no Apple Pay button on this page. Read the page and give the button's ref, or ask the user to choose Apple Pay."_s));
    EXPECT_EQ(error(u"autofill"_s, { { u"what"_s, u"card"_s } }),
        JSONValue(u"There is no card form on this page that Safari can fill. If the card form is inside a frame from a payment company, ask the user to click its card field once and use AutoFill there."_s));
    EXPECT_EQ(error(u"autofill"_s, { { u"what"_s, u"pin"_s } }), JSONValue(u"Unknown AutoFill kind."_s));

    load(u"https://page.example/framehost"_s);
    // The frame shows the same page that gave a point when loaded by itself, so being inside
    // another page is the sole reason for the refusal.
    EXPECT_EQ(call(u"autofill"_s, { { u"what"_s, u"password"_s } }, u"https://login.page.example"_s)[u"error"_s],
        JSONValue(u"Apple AutoFill is used only in the page itself, never in a frame inside it."_s));
}

TEST_F(SafariPageTest, ArgumentsHoldingLineSeparatorsStayOneExpression)
{
    load(u"https://page.example/form"_s);
    const JSONValue reading = call(u"read"_s);
    // JavaScript counts U+2028 and U+2029 as line ends, and before ES2019 neither could stand
    // unescaped in a string literal. The arguments become part of the expression's source, so the
    // text must come back unchanged as well as being accepted.
    const QString text = u"a\u2028b\u2029c"_s;
    EXPECT_EQ(call(u"act"_s, actOn(reading, u"Email"_s, u"fill"_s, text))[u"done"_s], JSONValue(true));
    EXPECT_EQ(page(u"document.getElementById('user').value"_s).toString(), text);
}

TEST_F(SafariPageTest, WrapperAnswersWhatTheAgentsScriptReturnedOrThrew)
{
    load(u"https://page.example/form"_s);
    const auto run = [](const QString& script, std::optional<QString> origin = {}) {
        return JSONValue::parse(page(SafariPage::wrap(script, origin)).toString());
    };
    EXPECT_EQ(run(u"throw 'oops';"_s), JSONValue::object({ { u"ok"_s, false }, { u"error"_s, u"oops"_s } }));
    EXPECT_EQ(run(u"throw new Error('broken');"_s), JSONValue::object({ { u"ok"_s, false }, { u"error"_s, u"broken"_s } }));
    // A DOM element has no enumerable properties of its own, so as JSON it becomes an empty
    // object.
    EXPECT_EQ(run(u"return document.body;"_s), JSONValue::object({ { u"ok"_s, true }, { u"value"_s, JSONObject {} } }));
    // Without a return the script's result is undefined, which JSON can't hold; the answer keeps
    // the "value" key and gives null.
    EXPECT_EQ(run(u"document.title;"_s), JSONValue::object({ { u"ok"_s, true }, { u"value"_s, nullptr } }));
    EXPECT_EQ(run(u"const a = {}; a.a = a; return a;"_s)[u"ok"_s], JSONValue(false)) << "a value that refers to itself";
    // The wrapper's closing code must start on a new line, or a trailing comment in the script
    // would swallow it.
    EXPECT_EQ(run(u"// a comment on the last line"_s)[u"ok"_s], JSONValue(true));
    EXPECT_EQ(run(u"return location.host;"_s, u"https://page.example"_s)[u"value"_s], JSONValue(u"page.example"_s));
    EXPECT_EQ(run(u"window.ran = true; return 1;"_s, u"https://other.example"_s),
        JSONValue::object({ { u"ok"_s, false }, { u"error"_s, u"That tab now shows a different site than the one approved, so nothing was run."_s } }));
    // Checks in the page that the origin was compared before the script ran, not merely that the
    // answer was an error.
    EXPECT_TRUE(page(u"window.ran === undefined"_s).toBool());
}

} // namespace
