#include "MacKit/Scripts/ScriptLibrary.h"

#include "DeviceBridge/Files/PrivateFile.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONRecord.h"
#include "MacKit/Actions/ActionError.h"
#include "Platform/DurableFile.h"

#include <QCollator>
#include <QDir>

#include <algorithm>

namespace tandrel {

const QString ScriptLibrary::fileName = QStringLiteral("scripts.json");

ScriptLibrary::LibraryError::LibraryError(Case which, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_case(which)
    , m_message(message)
{
}

ScriptLibrary::LibraryError ScriptLibrary::LibraryError::duplicate(const QString& name)
{
    return LibraryError(Case::duplicate, QStringLiteral("A script named “%1” already exists.").arg(name));
}

ScriptLibrary::ScriptLibrary(const QString& folder, Clock clock)
    : m_folder(folder)
    , m_path(QDir(folder).filePath(fileName))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    load();
}

void ScriptLibrary::load()
{
    try {
        PrivateFile::read(m_path, QStringLiteral("the saved scripts file"), [this](QByteArrayView content) {
            m_scripts = decodeJSON<QList<SavedScript>>(JSONValue::parse(content));
        });
    } catch (const PrivateFile::Error&) {
        // Set aside and said so: the library starts empty.
    }
}

QList<SavedScript> ScriptLibrary::all() const
{
    QList<SavedScript> scripts;
    {
        std::lock_guard lock(m_lock);
        scripts = m_scripts;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(scripts.begin(), scripts.end(),
        [&](const SavedScript& a, const SavedScript& b) { return collator.compare(a.name, b.name) < 0; });
    return scripts;
}

void ScriptLibrary::save(SavedScript script, const std::optional<QString>& previousName)
{
    std::lock_guard lock(m_lock);
    script.updatedAt = m_clock();
    QList<SavedScript> scripts = m_scripts;
    qsizetype replaced = -1;
    if (previousName) {
        const auto it = std::find_if(scripts.begin(), scripts.end(),
            [&](const SavedScript& saved) { return saved.name == *previousName; });
        if (it != scripts.end())
            replaced = it - scripts.begin();
    }
    // Only the script being replaced may carry the name already: renaming "Foo" to "foo" is fine,
    // renaming it to another script's name is not.
    for (qsizetype i = 0; i < scripts.size(); ++i) {
        if (i != replaced && scripts[i].name.compare(script.name, Qt::CaseInsensitive) == 0)
            throw LibraryError::duplicate(script.name);
    }
    if (replaced >= 0) {
        // The same text in the other language is another script.
        if (scripts[replaced].source != script.source || scripts[replaced].language != script.language)
            script.alwaysAllowedHash.reset();
        scripts[replaced] = std::move(script);
    } else {
        script.alwaysAllowedHash.reset();
        scripts.append(std::move(script));
    }
    write(scripts);
    m_scripts = std::move(scripts);
}

void ScriptLibrary::remove(const QString& name)
{
    std::lock_guard lock(m_lock);
    QList<SavedScript> scripts = m_scripts;
    scripts.removeIf([&](const SavedScript& saved) { return saved.name == name; });
    write(scripts);
    m_scripts = std::move(scripts);
}

void ScriptLibrary::setAlwaysAllow(bool allow, const QString& name)
{
    std::lock_guard lock(m_lock);
    QList<SavedScript> scripts = m_scripts;
    const auto it = std::find_if(
        scripts.begin(), scripts.end(), [&](const SavedScript& saved) { return saved.name == name; });
    if (it == scripts.end())
        throw LibraryError(LibraryError::Case::notFound, QStringLiteral("No saved script is named “%1”.").arg(name));
    it->alwaysAllowedHash = allow ? std::optional(it->hash()) : std::nullopt;
    write(scripts);
    m_scripts = std::move(scripts);
}

void ScriptLibrary::write(const QList<SavedScript>& scripts) const
{
    const auto fail = [](const QString& reason) {
        throw ActionError(QStringLiteral("Tandrel couldn't save your scripts: %1.").arg(reason));
    };
    try {
        DurableFile::makeFolder(m_folder);
    } catch (const DurableFile::Error&) {
        fail(QStringLiteral("the folder %1 could not be made").arg(m_folder));
    }
    try {
        PrivateFile::write(m_path, JSCompatibleJSON::utf8(encodeJSON(scripts)));
    } catch (const PrivateFile::Error& error) {
        fail(error.reason());
    }
}

} // namespace tandrel
