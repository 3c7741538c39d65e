// The page function: Safari control calls it in a web page with an operation ("read", "inspect",
// "act", "autofill") and an argument object, and it answers one JSON text. A foreseen failure is an
// answer {"error": sentence}; anything else it throws reaches the bridge program. Secret fields are
// never read or filled.
function (op, args) {
    "use strict";
    var MAX_BYTES = 420000;
    var MAX_ELEMENTS = 400;
    var MAX_TEXT = 60000;
    var MAX_LABEL = 200;
    var MAX_VALUE = 500;
    var MAX_OPTIONS = 50;
    var SNAPSHOT = "__tandrelSnapshot";

    function Refusal(sentence) {
        this.sentence = sentence;
    }
    function refuse(sentence) {
        throw new Refusal(sentence);
    }
    function answer(value) {
        return JSON.stringify(value);
    }

    // An estimate of UTF-8 size that never undercounts: a surrogate pair counts 6.
    function bytes(s) {
        var n = 0;
        for (var i = 0; i < s.length; i++) {
            var c = s.charCodeAt(i);
            n += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
        return n;
    }
    function clip(s, n) {
        if (s === undefined || s === null) return "";
        s = String(s).replace(/\s+/g, " ").trim();
        return s.length > n ? s.slice(0, n) + "\u2026" : s;
    }
    function attr(el, name) {
        return el.getAttribute(name);
    }
    function tag(el) {
        return el.tagName.toLowerCase();
    }
    function inputType(el) {
        return (attr(el, "type") || "text").toLowerCase();
    }
    function role(el) {
        return (attr(el, "role") || "").toLowerCase();
    }
    function renderedText(el) {
        return typeof el.innerText === "string" ? el.innerText : "";
    }

    function kindOf(el) {
        var t = tag(el);
        if (t === "a") return "link";
        if (t === "button" || t === "summary") return "button";
        if (t === "select") return "select";
        if (t === "textarea") return "field";
        if (t === "input") {
            var type = inputType(el);
            if (type === "hidden") return null;
            if (type === "button" || type === "submit" || type === "reset" || type === "image") return "button";
            if (type === "checkbox" || type === "radio") return type;
            return "field";
        }
        if (el.isContentEditable) return "field";
        var r = role(el);
        if (r === "link") return "link";
        if (r === "checkbox" || r === "switch") return "checkbox";
        if (r === "radio") return "radio";
        return "button";
    }
    function visible(el) {
        if (el.getClientRects().length === 0) return false;
        var style = getComputedStyle(el);
        return style.visibility !== "hidden" && style.display !== "none";
    }
    function labelledBy(el) {
        var ids = attr(el, "aria-labelledby");
        if (!ids) return "";
        return ids.split(/\s+/).filter(Boolean).map(function (id) {
            var target = document.getElementById(id);
            return target ? target.textContent : "";
        }).join(" ");
    }
    function labelTexts(el) {
        return el.labels ? Array.prototype.map.call(el.labels, function (l) { return l.textContent; }) : [];
    }
    function labelOf(el) {
        var aria = attr(el, "aria-label");
        if (aria) return aria;
        var by = labelledBy(el);
        if (by.trim()) return by;
        var labels = labelTexts(el);
        if (labels.length) return labels.join(" ");
        if (tag(el) === "input" && kindOf(el) === "button") return el.value || attr(el, "alt") || "";
        return attr(el, "placeholder") || attr(el, "title") || attr(el, "alt") || "";
    }
    function formOf(el) {
        return el.form || el.closest("form") || null;
    }
    function submits(el) {
        if (kindOf(el) !== "button" || !formOf(el)) return false;
        var type = tag(el) === "button" ? (attr(el, "type") || "submit").toLowerCase() : inputType(el);
        return type === "submit" || type === "image";
    }
    function inLogin(el) {
        var form = formOf(el);
        if (!form) return false;
        return Array.prototype.some.call(form.querySelectorAll("input"), function (input) {
            return inputType(input) === "password";
        });
    }
    function isSecret(el) {
        var t = tag(el);
        if (t !== "input" && t !== "textarea" && !el.isContentEditable) return false;
        if (t === "input" && inputType(el) === "password") return true;
        var autocomplete = (attr(el, "autocomplete") || "").toLowerCase();
        if (/(^|\s)(current-password|new-password|one-time-code|cc-[a-z-]+)(?=\s|$)/.test(autocomplete)) return true;
        var called = [attr(el, "name"), el.id, attr(el, "aria-label"), attr(el, "placeholder"), attr(el, "title"),
            attr(el, "aria-description"), labelledBy(el)].concat(labelTexts(el));
        var text = called.filter(Boolean).join(" ");
        return /pass|pwd|cvv|cvc|csc|card.?num|cc.?num|credit.?card|security.?code|ssn|social.?security|otp|one.?time|iban|routing|account.?num|(^|[^a-z])pin(?![a-z])/i.test(text);
    }
    function describe(el) {
        var kind = kindOf(el);
        var d = { kind: kind, tag: tag(el), label: clip(labelOf(el), MAX_LABEL) };
        if (kind !== "field" && kind !== "select") {
            var text = clip(renderedText(el) || el.textContent, MAX_LABEL);
            if (text && text !== d.label) d.text = text;
        }
        if (kind === "link" && typeof el.href === "string" && el.href) d.href = clip(el.href, 500);
        if (submits(el)) d.submits = true;
        var secret = isSecret(el);
        if (secret) d.secret = true;
        if (inLogin(el)) d.login = true;
        if (el.disabled === true) d.disabled = true;
        if (kind === "checkbox" || kind === "radio") d.checked = el.checked === true || attr(el, "aria-checked") === "true";
        if (kind === "field" && !secret) {
            var value = el.isContentEditable ? renderedText(el) : el.value;
            if (value) d.value = clip(value, MAX_VALUE);
        }
        if (kind === "select") {
            d.options = Array.prototype.slice.call(el.options, 0, MAX_OPTIONS).map(function (o) { return clip(o.text, 100); });
        }
        return d;
    }
    // What must stay the same between the reading, the approval and the action.
    function keyOf(d) {
        return [d.kind, d.tag, d.label, d.text || "", d.href || "", d.submits ? "1" : "0", d.secret ? "1" : "0",
            d.login ? "1" : "0"].join("\u0001");
    }
    function centre(el) {
        el.scrollIntoView({ block: "center", inline: "center" });
    }
    function focus(el) {
        if (typeof el.focus === "function") el.focus();
    }
    function announce(el) {
        el.dispatchEvent(new Event("input", { bubbles: true }));
        el.dispatchEvent(new Event("change", { bubbles: true }));
    }

    function read() {
        var id = "s" + Math.random().toString(36).slice(2, 10) + Date.now().toString(36);
        var candidates = document.querySelectorAll("a[href], button, input, select, textarea, summary, "
            + "[contenteditable=''], [contenteditable='true'], [role='button'], [role='link'], [role='checkbox'], "
            + "[role='radio'], [role='switch'], [role='tab'], [role='menuitem'], [role='option']");
        var body = document.body ? renderedText(document.body) : "";
        var text = body.slice(0, MAX_TEXT);
        var budget = MAX_BYTES - bytes(text) - bytes(document.title || "");
        var els = [], elements = [], keys = [], truncated = false;
        for (var i = 0; i < candidates.length; i++) {
            var el = candidates[i];
            if (!kindOf(el) || !visible(el)) continue;
            if (els.length >= MAX_ELEMENTS) {
                truncated = true;
                break;
            }
            var d = describe(el);
            d.ref = "w" + (els.length + 1);
            var key = keyOf(d);
            budget -= bytes(JSON.stringify(d)) + bytes(key) + 8;
            if (budget < 0) {
                truncated = true;
                break;
            }
            els.push(el);
            elements.push(d);
            keys.push(key);
        }
        Object.defineProperty(window, SNAPSHOT, { value: { id: id, els: els }, enumerable: false, writable: true, configurable: true });
        return { snapshot: id, url: location.href, title: clip(document.title, 300), text: text,
            textTruncated: body.length > MAX_TEXT, elements: elements, truncated: truncated, keys: keys };
    }

    function find() {
        var snapshot = window[SNAPSHOT];
        if (!snapshot || snapshot.id !== args.snapshot) refuse("The page changed or reloaded since it was read. Read it again.");
        var ref = String(args.ref);
        var number = /^w([0-9]+)$/.exec(ref);
        var el = number ? snapshot.els[Number(number[1]) - 1] : undefined;
        if (!el) refuse("There is no element " + ref + " in that snapshot.");
        if (!el.isConnected) refuse("That element is no longer on the page. Read it again.");
        return el;
    }

    function act() {
        var el = find();
        var d = describe(el);
        var action = args.action;
        if (args.expect !== undefined && args.expect !== null && keyOf(d) !== args.expect)
            refuse("That element changed since the page was read, so nothing was done. Read the page again.");
        if (d.disabled && action !== "scroll_into_view") refuse("That element is turned off on the page.");
        if (d.secret && (action === "fill" || action === "select"))
            refuse("Password, card and one-time-code fields are never filled by your AI agent.");
        if (action === "click") {
            centre(el);
            focus(el);
            if (typeof el.click === "function") el.click();
            else el.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, view: window }));
        } else if (action === "fill") {
            if (d.kind !== "field") refuse("Only text fields can be filled. Use click or select for this element.");
            var text = args.text === undefined || args.text === null ? "" : String(args.text);
            focus(el);
            if (el.isContentEditable) {
                el.textContent = text;
            } else {
                // The platform's own setter, so a setter the page put on the element is bypassed.
                var proto = tag(el) === "textarea" ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
                Object.getOwnPropertyDescriptor(proto, "value").set.call(el, text);
            }
            announce(el);
        } else if (action === "select") {
            if (d.kind !== "select") refuse("Only a list of choices can be selected from. Use click for this element.");
            var wanted = (args.text === undefined || args.text === null ? "" : String(args.text)).trim();
            var index = -1;
            for (var i = 0; i < el.options.length; i++) {
                if (el.options[i].value === wanted || clip(el.options[i].text, 1000) === wanted) {
                    index = i;
                    break;
                }
            }
            if (index < 0) refuse("No option is called \u201c" + clip(wanted, 100) + "\u201d. The options are: " + (d.options || []).join(", "));
            el.selectedIndex = index;
            announce(el);
        } else if (action === "submit") {
            var form = formOf(el);
            if (!form) refuse("That element isn't in a form.");
            // The prototype's methods, since a form control named "submit" shadows the form's own.
            if (typeof HTMLFormElement.prototype.requestSubmit === "function") HTMLFormElement.prototype.requestSubmit.call(form);
            else HTMLFormElement.prototype.submit.call(form);
        } else if (action === "focus") {
            focus(el);
        } else if (action === "scroll_into_view") {
            centre(el);
        } else {
            refuse("Unknown action.");
        }
        return { done: true, ref: args.ref, action: args.action, url: location.href };
    }

    function autofill() {
        if (location.protocol !== "https:") refuse("Apple AutoFill is used only on https pages.");
        if (window.top !== window.self) refuse("Apple AutoFill is used only in the page itself, never in a frame inside it.");
        var what = String(args.what);
        var usable = Array.prototype.filter.call(document.querySelectorAll("input"), function (e) {
            return kindOf(e) === "field" && visible(e) && !e.disabled && !e.readOnly;
        });
        function texty(e) {
            var type = inputType(e);
            return type === "text" || type === "email" || type === "tel" || type === "search" || type === "";
        }
        function named(e) {
            return [attr(e, "name"), e.id, attr(e, "placeholder"), attr(e, "aria-label"), labelOf(e)].join(" ");
        }
        function autocomplete(e) {
            return (attr(e, "autocomplete") || "").toLowerCase();
        }
        function first(list, test) {
            for (var i = 0; i < list.length; i++) if (test(list[i])) return list[i];
            return null;
        }
        var pick = null;
        if (what === "password") {
            var pw = first(usable, function (e) { return inputType(e) === "password" && autocomplete(e).indexOf("new-password") < 0; });
            pick = first(usable, function (e) { return texty(e) && /(^|\s)(username|email|webauthn)(?=\s|$)/.test(autocomplete(e)); });
            if (!pick && pw) {
                var before = usable.filter(function (e) {
                    return texty(e) && formOf(e) === formOf(pw) && (e.compareDocumentPosition(pw) & Node.DOCUMENT_POSITION_FOLLOWING);
                });
                pick = before.length ? before[before.length - 1] : null;
            }
            if (!pick) pick = pw || first(usable, function (e) { return texty(e) && /user|e-?mail|login|account/i.test(named(e)); });
            if (!pick) refuse("There is no sign-in form on this page. Open the site's sign-in page first.");
        } else if (what === "card") {
            pick = first(usable, function (e) { return /(^|\s)cc-number(?=\s|$)/.test(autocomplete(e)); })
                || first(usable, function (e) { return /card.?num|cc.?num|cardnumber|credit.?card/i.test(named(e)); })
                || first(usable, function (e) { return /(^|\s)cc-/.test(autocomplete(e)); });
            if (!pick) refuse("There is no card form on this page that Safari can fill. If the card form is inside a frame from a payment company, ask the user to click its card field once and use AutoFill there.");
        } else if (what === "contact") {
            pick = first(usable, function (e) {
                return /(^|\s)(name|given-name|street-address|address-line1|email|tel|postal-code|organization)(?=\s|$)/.test(autocomplete(e));
            }) || first(usable, function (e) {
                return texty(e) && !isSecret(e) && /name|address|street|e-?mail|phone|zip|postal/i.test(named(e));
            });
            if (!pick) refuse("There is no address or contact form on this page.");
        } else if (what === "passkey" || what === "apple_pay") {
            if (args.snapshot !== undefined && args.snapshot !== null) {
                pick = find();
            } else if (what === "apple_pay") {
                pick = first(document.querySelectorAll("*"), function (e) {
                    return visible(e) && (tag(e) === "apple-pay-button" || e.classList.contains("apple-pay-button")
                        || /apple-pay/i.test((attr(e, "class") || "") + " " + e.id)
                        || /apple pay/i.test((attr(e, "aria-label") || "") + " " + (attr(e, "title") || "")));
                });
                if (!pick) refuse("There is no Apple Pay button on this page. Read the page and give the button's ref, or ask the user to choose Apple Pay.");
            } else {
                pick = first(document.querySelectorAll("button, a[href], [role='button'], input[type='button' i], input[type='submit' i]"), function (e) {
                    return visible(e) && /pass\s?-?key/i.test(labelOf(e) + " " + renderedText(e));
                });
                if (!pick) refuse("There is no passkey button on this page. Read the page and give the button's ref, or ask the user to choose their passkey.");
            }
            if (pick.disabled === true) refuse("That button is turned off on the page.");
        } else {
            refuse("Unknown AutoFill kind.");
        }
        centre(pick);
        var field = kindOf(pick) === "field";
        if (field) focus(pick);
        var box = pick.getBoundingClientRect();
        if (!(box.width > 0 && box.height > 0)) refuse("That element isn't showing on the page.");
        // A field is pressed near its start, clear of the AutoFill key icon at its end.
        var across = field ? box.left + Math.min(40, box.width / 2) : box.left + box.width / 2;
        var toolbar = window.outerHeight - window.innerHeight;
        return { host: location.hostname, field: field, label: clip(labelOf(pick) || renderedText(pick) || "", 100),
            x: Math.round(window.screenX + across), y: Math.round(window.screenY + toolbar + box.top + box.height / 2),
            inView: box.top >= 0 && box.bottom <= window.innerHeight };
    }

    try {
        if (location.protocol !== "https:" && location.protocol !== "http:") refuse("This tab isn't showing a web page.");
        args = args || {};
        if (args.origin && location.origin !== args.origin)
            refuse("That tab now shows a different site than the one approved, so nothing was done. Read it again.");
        if (op === "read") return answer(read());
        if (op === "inspect") {
            var described = describe(find());
            return answer({ element: described, key: keyOf(described) });
        }
        if (op === "act") return answer(act());
        if (op === "autofill") return answer(autofill());
        refuse("Unknown operation.");
    } catch (e) {
        if (e instanceof Refusal) return answer({ error: e.sentence });
        throw e;
    }
}
