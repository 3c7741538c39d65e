#pragma once

#include <QByteArray>

namespace tandrel::test {

// A home with a dimmable lamp and a camera whose speaker may not be changed.
inline const QByteArray homeFixture = R"json({"homes": [{"id": "h1", "name": "Home",
  "rooms": [{"id": "r1", "name": "Living Room"}],
  "accessories": [
    {"id": "a1", "name": "Lamp", "category": "lightbulb", "room": "r1",
     "services": [{"type": "00000043-0000-1000-8000-0026BB765291", "characteristics": [
       {"name": "powerState", "value": true, "limits": {"kind": "bool"}},
       {"name": "brightness", "value": 50, "limits": {"kind": "integer", "min": 0, "max": 100, "step": 1}}]}]},
    {"id": "c1", "name": "Porch Camera", "category": "ipCamera", "camera": true,
     "services": [{"type": "00000113-0000-1000-8000-0026bb765291", "characteristics": [
       {"name": "volume", "value": 20, "limits": {"kind": "integer", "min": 0, "max": 100}}]}]}]}]})json";

// What "home.list" answers for it.
inline const QByteArray homeFixtureList = R"json({"homes":[{"accessories":[)json"
    R"json({"category":"lightbulb","characteristics":{"brightness":50,"powerState":true},"id":"a1","name":"Lamp","room":"r1"},)json"
    R"json({"category":"ipCamera","characteristics":{"volume":20},"id":"c1","name":"Porch Camera"}],)json"
    R"json("id":"h1","name":"Home","rooms":[{"id":"r1","name":"Living Room"}],"scenes":[]}]})json";

} // namespace tandrel::test
