#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "support/JobLink.h"
#include "support/TestService.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::test {

// The built device program as a child process, with a fresh home folder, the test service's authority
// and an information file of the test's own. Ended (and reaped) when the test ends, pass or fail.
class HeadlessHarness : public testing::Test {
protected:
    static const QByteArray deviceToken;
    // The service's answer to any pairing code.
    static const QByteArray pairAnswer;

    HeadlessHarness();
    ~HeadlessHarness() override;

    void writeInfo(const QString& json);
    // What the program runs with: the home folder, a runtime folder of its own, the information
    // files, the test service's authority.
    QProcessEnvironment environment() const;
    void start(const QStringList& arguments);
    // Waits for the program to end by itself and gives its exit status.
    int exitStatus();

    // Routes a paired device calls: pairing, approvals, results and settings.
    void serveDevice();

    // Copies the named stand-ins from tests/standins into "bin" under the home folder, where they keep
    // their state and calls.log, and names them in the program table the program reads.
    void installStandins(const QStringList& programs);
    QString standinFolder() const { return home.filePath("bin"); }
    // The stand-in shortcuts tool with the shortcuts it lists.
    void provideShortcuts(const QByteArray& listed);
    static void writeFile(const QString& path, const QByteArray& bytes);
    static QByteArray readFile(const QString& path);

    // The activity lines the program wrote, oldest first.
    QStringList activity() const;

    // Answers are compared as JSON text, which a failure shows.
    static std::string failure(const QString& error, const char* code);
    static std::string success(JSONObject result);
    // The parts of an answer a test compares: "ok" with "result", or "ok", "error" and "code".
    static std::string outcome(const std::optional<JSONValue>& message);
    static std::string text(JSONObject object);

    QTemporaryDir home;
    // The child's TZ.
    QString timeZone = QStringLiteral("UTC");
    TestService service;
    QProcess program;
    QByteArray errors;
};

} // namespace tandrel::test
