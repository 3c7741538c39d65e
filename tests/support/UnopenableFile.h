#pragma once

#include <QString>

#include <linux/capability.h>

namespace tandrel::test {

// A file that exists but cannot be opened while this lives: its mode is 0000 and, when the tests run
// as root, the calling thread gives up its power to ignore file modes (and takes it back after).
class UnopenableFile {
public:
    explicit UnopenableFile(QString path);
    ~UnopenableFile();
    UnopenableFile(const UnopenableFile&) = delete;
    UnopenableFile& operator=(const UnopenableFile&) = delete;

private:
    QString m_path;
    bool m_dropped = false;
    __user_cap_data_struct m_saved[2] {};
};

} // namespace tandrel::test
