#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tandrel::test {

// Looks for a secret everywhere a test may have left it: the answers the test was given, the files it
// names (a database with its -wal, -shm and -journal files), every file under its home folder, and
// what the process writes to standard error while the search is open. Files are read both as UTF-8
// and as Latin-1, so a secret in a binary file's bytes is seen too.
class LeakSearch {
public:
    // Whether a text holds the secret in any of its forms.
    using Finder = std::function<bool(const QString& text)>;

    // Captures standard error from now on; what was captured still reaches it when the search ends.
    LeakSearch(Finder holdsSecret, QString home);
    ~LeakSearch();
    LeakSearch(const LeakSearch&) = delete;
    LeakSearch& operator=(const LeakSearch&) = delete;

    // An answer, result or error text the test received.
    void answer(const QString& text);
    // A JSON answer: its text, and each of its strings as it reads once decoded, since the text escapes
    // every escape a string holds once more.
    void answer(const JSONValue& value);
    // A file outside the home folder, with its database companions; a file not there is no leak.
    void file(const QString& path);

    // Where the secret was found ("answer 2", a file's path, "standard error"); empty when nowhere.
    QStringList places();

private:
    bool holdsSecret(const QByteArray& bytes) const;
    QByteArray capturedError();

    Finder m_holdsSecret;
    QString m_home;
    QStringList m_answers;
    QStringList m_files;
    int m_savedError = -1;
    int m_capture = -1;
};

} // namespace tandrel::test
