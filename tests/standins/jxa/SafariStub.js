// Safari's scripting, as far as the bridge program uses it, over Chromium's tabs. Windows have
// Safari-style identifiers; their order, their tabs and which tab is current live in the state file.
// Tabs and windows are looked up afresh at every use, as scripting references are.
(function (host) {
    function fail(message) {
        throw new Error(message);
    }
    function checkEvents() {
        var refusal = host.option("fail-events");
        if (refusal !== undefined) fail(refusal);
    }
    function load() {
        return JSON.parse(host.state());
    }
    function windowOf(state, id) {
        for (var i = 0; i < state.windows.length; i++)
            if (state.windows[i].id === id) return state.windows[i];
        fail("Safari got an error: Can't get window id " + id + ". Invalid index. (-1719)");
    }

    function TabRef(windowId, position) {
        this.windowId = windowId;
        this.position = position; // from 0
    }
    TabRef.prototype.target = function () {
        var target = windowOf(load(), this.windowId).tabs[this.position];
        if (this.position < 0 || target === undefined) fail("Safari got an error: Can't get tab. Invalid index. (-1719)");
        return target;
    };
    Object.defineProperty(TabRef.prototype, "url", {
        get: function () {
            var self = this;
            return function () {
                var url = host.url(self.target());
                if (url === undefined) fail("Safari got an error: Can't get tab. (-1728)");
                return url === "" ? null : url;
            };
        },
        set: function (url) {
            checkEvents();
            host.log("navigate " + url);
            host.navigate(this.target(), String(url));
        }
    });
    TabRef.prototype.name = function () {
        var title = host.title(this.target());
        return title === "" ? null : title;
    };
    TabRef.prototype.index = function () {
        this.target();
        return this.position + 1;
    };

    function tabsOf(windowId) {
        var list = function () {
            var tabs = windowOf(load(), windowId).tabs;
            return tabs.map(function (target, i) { return new TabRef(windowId, i); });
        };
        list.push = function (tab) {
            checkEvents();
            host.log("new tab " + tab.newURL);
            var target = host.newTab(tab.newURL);
            var state = load();
            windowOf(state, windowId).tabs.push(target);
            host.save(JSON.stringify(state));
        };
        return new Proxy(list, {
            get: function (object, key) {
                if (typeof key === "string" && /^-?[0-9]+$/.test(key)) return new TabRef(windowId, Number(key));
                return object[key];
            }
        });
    }

    function WindowRef(id) {
        this.windowId = id;
    }
    WindowRef.prototype.id = function () {
        windowOf(load(), this.windowId);
        return this.windowId;
    };
    Object.defineProperty(WindowRef.prototype, "tabs", {
        get: function () {
            windowOf(load(), this.windowId);
            return tabsOf(this.windowId);
        }
    });
    Object.defineProperty(WindowRef.prototype, "currentTab", {
        get: function () {
            var id = this.windowId;
            return function () { return new TabRef(id, windowOf(load(), id).current - 1); };
        },
        set: function (tab) {
            checkEvents();
            var state = load();
            windowOf(state, this.windowId).current = tab.position + 1;
            host.log("current tab " + this.windowId + " " + (tab.position + 1));
            host.save(JSON.stringify(state));
        }
    });
    Object.defineProperty(WindowRef.prototype, "index", {
        get: function () {
            var id = this.windowId;
            return function () {
                var state = load();
                return state.windows.indexOf(windowOf(state, id)) + 1;
            };
        },
        set: function (position) {
            checkEvents();
            var state = load();
            var win = windowOf(state, this.windowId);
            state.windows.splice(state.windows.indexOf(win), 1);
            state.windows.splice(position - 1, 0, win);
            host.log("window " + this.windowId + " to " + position);
            host.save(JSON.stringify(state));
        }
    });

    var safari = {
        running: function () {
            return host.option("not-running") === undefined;
        },
        activate: function () {
            checkEvents();
            host.log("activate");
        },
        windows: (function () {
            var list = function () {
                checkEvents();
                return load().windows.map(function (win) { return new WindowRef(win.id); });
            };
            list.byId = function (id) {
                checkEvents();
                return new WindowRef(id);
            };
            return new Proxy(list, {
                get: function (object, key) {
                    if (typeof key === "string" && /^[0-9]+$/.test(key)) {
                        var win = load().windows[Number(key)];
                        if (!win) fail("Safari got an error: Invalid index. (-1719)");
                        return new WindowRef(win.id);
                    }
                    return object[key];
                }
            });
        })(),
        Tab: function (properties) {
            return { newURL: properties && properties.url !== undefined ? String(properties.url) : "" };
        },
        doJavaScript: function (code, options) {
            checkEvents();
            var refusal = host.option("fail-javascript");
            if (refusal !== undefined) fail(refusal);
            var target = options["in"].target();
            host.log("doJavaScript");
            var answer = JSON.parse(host.evaluate(target, String(code)));
            if (answer.error !== undefined) fail("Safari got an error: " + answer.error);
            return answer.value;
        }
    };

    return function Application(name) {
        if (name !== "Safari") fail("The stand-in knows only Safari.");
        return safari;
    };
})
