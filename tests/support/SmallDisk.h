#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tandrel::test {

// Runs the current test again in a mount namespace of its own, where it may mount file systems:
// true in the test as first started, once the run inside has been checked (the caller returns),
// false inside. A private mount namespace needs root, as CI has; without it the test fails saying so.
bool ranInOwnMountNamespace();

// A small tmpfs mounted over a fresh folder, for as long as this lives: the real file system a full
// disk is, so a library call that reports success after a failed write shows it. Needs the namespace
// above.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes = 1 << 20);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }
    bool isMounted() const { return m_mounted; }

    // Takes all the space but `spare` bytes (a few pages at most stay free) with a filler file.
    void fill(qint64 spare = 0);
    // Gives the filler's space back.
    void free();

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

} // namespace tandrel::test
