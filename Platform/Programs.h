#pragma once

#include <QString>

#include <map>
#include <optional>
#include <stdexcept>

namespace tandrel {

// Where the outside programs are: program name to absolute path. The defaults are the macOS paths,
// and here only "sqlite3" and "zsh" keep theirs: the others exist only on macOS (this machine's
// /usr/bin/open is another program), so they count as missing unless an override names them. The
// picture converter is our own, beside the running program.
class Programs {
public:
    // The override file could not be read or is not a JSON object of absolute paths (or null).
    class Error : public std::runtime_error {
    public:
        explicit Error(const QString& message);
    };

    static constexpr const char* overridesVariable = "TANDREL_PROGRAMS";

    // The macOS path of every program the executors run, by name.
    static const std::map<QString, QString>& macPaths();

    // The defaults, changed by the overrides: a path replaces the default, none makes the program missing.
    explicit Programs(std::map<QString, std::optional<QString>> overrides = {});
    // {"name": "/absolute/path" or null, ...}
    static Programs fromFile(const QString& path);
    // The file that TANDREL_PROGRAMS names, or the defaults when it is not set.
    static Programs fromEnvironment();

    // "tandrel-sips" in the running program's folder, when it is there.
    static std::optional<QString> ownConverter();

    // None when the program is missing on this machine.
    std::optional<QString> path(const QString& name) const;

private:
    std::map<QString, std::optional<QString>> m_paths;
};

} // namespace tandrel
