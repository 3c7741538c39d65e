// Tandrel's bridge to Safari: run(argv) does one operation and returns one JSON text, the answer or
// {"error": sentence}. It uses only this part of Safari's scripting, which the test stand-in also
// provides: Application("Safari"), running(), activate(), windows(), windows.byId(), windows[i],
// id(), tabs(), tabs[i], currentTab(), currentTab =, index(), index =, url(), name(), url =,
// Tab({url}), tabs.push(), doJavaScript(code, {in: tab}).
function run(argv) {
    var safari = Application("Safari");
    var op = argv[0];

    function answer(value) {
        return JSON.stringify(value);
    }
    function fail(sentence) {
        return answer({ error: sentence });
    }

    // The origin of an address as a browser writes it: scheme and host lower-cased, default port dropped.
    function origin(u) {
        var m = /^(https?):\/\/(?:[^\/?#]*@)?([^\/?#:]+)(?::([0-9]+))?/i.exec(String(u));
        if (!m) return "";
        var scheme = m[1].toLowerCase();
        var port = m[3] === undefined ? "" : String(Number(m[3]));
        if ((scheme === "https" && port === "443") || (scheme === "http" && port === "80")) port = "";
        return scheme + "://" + m[2].toLowerCase() + (port ? ":" + port : "");
    }

    // The window by Safari's identifier and its tab by position from 1; reading each proves it is
    // still open. Scripting reads negative positions from the end, so only 1 and above count.
    function tabOf(w, t) {
        var win;
        try {
            win = safari.windows.byId(Number(w));
            win.id();
        } catch (e) {
            return { error: "That Safari window is no longer open. List the tabs again." };
        }
        var position = Number(t);
        try {
            if (!(position >= 1) || Math.floor(position) !== position) throw new Error("no such tab");
            var tab = win.tabs[position - 1];
            tab.url();
            return { win: win, tab: tab };
        } catch (e) {
            return { error: "That tab is no longer open. List the tabs again." };
        }
    }

    function addressOf(tab) {
        var u = tab.url();
        return u ? String(u) : "";
    }

    if (!safari.running()) return fail("Safari isn't open on this Mac. Ask the user to open it.");

    if (op === "tabs") {
        var list = [];
        var windows = safari.windows();
        for (var i = 0; i < windows.length; i++) {
            var win = windows[i], id, tabs, current = null;
            try {
                id = win.id();
                tabs = win.tabs();
            } catch (e) {
                continue;
            }
            try {
                current = win.currentTab().index();
            } catch (e) {
                current = null;
            }
            for (var j = 0; j < tabs.length; j++) {
                var url = null, title = null;
                try { url = tabs[j].url() || null; } catch (e) { url = null; }
                try { title = tabs[j].name() || null; } catch (e) { title = null; }
                list.push({ window: id, tab: j + 1, current: current === j + 1, url: url, title: title });
            }
        }
        return answer({ tabs: list });
    }

    if (op === "url") {
        var found = tabOf(argv[1], argv[2]);
        if (found.error) return answer(found);
        return answer({ url: addressOf(found.tab) });
    }

    if (op === "open") {
        if (argv[2]) {
            var target = tabOf(argv[2], argv[3]);
            if (target.error) return answer(target);
            target.tab.url = argv[1];
            return answer({ window: Number(argv[2]), tab: Number(argv[3]), url: argv[1] });
        }
        var all = safari.windows();
        for (var k = 0; k < all.length; k++) {
            var into = all[k], windowId;
            try {
                windowId = into.id();
                into.tabs();
            } catch (e) {
                continue;
            }
            into.tabs.push(safari.Tab({ url: argv[1] }));
            return answer({ window: windowId, tab: into.tabs().length, url: argv[1] });
        }
        return fail("Safari has no open window. Ask the user to open one.");
    }

    if (op === "js") {
        var at = tabOf(argv[1], argv[2]);
        if (at.error) return answer(at);
        var before = addressOf(at.tab);
        if (argv[3] && origin(before) !== argv[3])
            return fail("That tab now shows a different site than the one approved, so nothing was done. Read it again.");
        var value = safari.doJavaScript(argv[4], { in: at.tab });
        return answer({ url: before, result: value === undefined || value === null ? "null" : String(value) });
    }

    if (op === "front") {
        var shown = tabOf(argv[1], argv[2]);
        if (shown.error) return answer(shown);
        if (argv[3] && origin(addressOf(shown.tab)) !== argv[3])
            return fail("That tab now shows a different site than the one approved, so nothing was done.");
        shown.win.currentTab = shown.tab;
        shown.win.index = 1;
        safari.activate();
        return answer({ ok: true });
    }

    return fail("Unknown Safari operation.");
}
