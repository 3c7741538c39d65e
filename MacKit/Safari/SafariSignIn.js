function (a) {
    // Fills a saved sign-in into the page: the account into its name field and the password into
    // its password field. It never submits, presses or reads a field; every answer is one JSON text.
    "use strict";
    function answer(value) {
        return JSON.stringify(value);
    }
    // These three decisions use only what a page cannot override, and no method it can replace.
    if (window.top !== window) return answer({ error: "Tandrel fills only the page itself, never a frame inside it." });
    if (location.protocol !== "https:") return answer({ error: "Tandrel fills passwords only on https pages." });
    var host = location.hostname;
    if (host !== a.hosts[0] && host !== a.hosts[1])
        return answer({ error: "This tab shows " + host + ", not the website this password belongs to, so nothing was filled." });

    function visible(input) {
        var box = input.getBoundingClientRect();
        if (!(box.width > 0 && box.height > 0)) return false;
        var style = getComputedStyle(input);
        return style.visibility !== "hidden" && style.display !== "none" && style.opacity !== "0";
    }
    function typeOf(input) {
        var type = (input.getAttribute("type") || "").toLowerCase();
        return type === "" ? "text" : type;
    }
    function autocompleteOf(input) {
        return (input.getAttribute("autocomplete") || "").toLowerCase();
    }

    var inputs = [];
    var all = document.querySelectorAll("input");
    for (var i = 0; i < all.length; i++)
        if (visible(all[i]) && !all[i].disabled && !all[i].readOnly) inputs.push(all[i]);

    var passwords = inputs.filter(function (input) { return typeOf(input) === "password"; });
    var existing = passwords.filter(function (input) { return autocompleteOf(input).indexOf("new-password") < 0; });
    // A sign-up form marks all its password fields new: the first of them takes the password.
    var pw = existing.length > 0 ? existing[0] : passwords.length > 0 ? passwords[0] : null;
    var scope = pw && pw.form ? pw.form : null;
    var names = inputs.filter(function (input) {
        var type = typeOf(input);
        return (type === "text" || type === "email" || type === "tel") && (!scope || input.form === scope);
    });

    var user = null;
    for (var j = 0; j < names.length && !user; j++) {
        var tokens = autocompleteOf(names[j]).split(/\s+/);
        if (tokens.indexOf("username") >= 0 || tokens.indexOf("email") >= 0) user = names[j];
    }
    if (!user && pw) {
        for (var k = 0; k < names.length; k++)
            if (names[k].compareDocumentPosition(pw) & Node.DOCUMENT_POSITION_FOLLOWING) user = names[k];
    } else if (!user && names.length === 1) {
        user = names[0];
    }
    if (!pw && !user) return answer({ error: "There is no sign-in form on this page. Open the site's sign-in page first." });

    // Through the prototype's setter, which frameworks that watch a field's value see.
    var setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    function put(field, value) {
        field.focus();
        setValue.call(field, value);
        field.dispatchEvent(new Event("input", { bubbles: true }));
        field.dispatchEvent(new Event("change", { bubbles: true }));
    }
    var filledAccount = false, filledPassword = false;
    if (user && a.account !== "") {
        put(user, a.account);
        filledAccount = true;
    }
    if (pw) {
        put(pw, a.secret);
        filledPassword = true;
        pw.focus();
    }
    a.secret = "";
    return answer({ host: host, account: filledAccount, password: filledPassword });
}
