/*
 * Edits a copy of one script and writes it back only on save. The setters change the draft and
 * emit draftChanged, so the fields and canSave follow, while the inputs stay as typed until save
 * splits them into names. The untouched original tells whether the script is new and which stored
 * name a save or a removal is about. A failure leaves the sheet open with an error text; a success
 * emits saved and then closed.
 */
#include "Tandrel/Panes/ScriptEditorModel.h"

#include "MacKit/Scripts/ScriptLibrary.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/App/AppModel.h"
#include "Tandrel/Texts/UserMessage.h"
#include "Tandrel/Windows/AppEnvironment.h"

namespace tandrel {

namespace {

// Spaces and tabs only: the name and the inputs keep any other blank as typed.
QString trimmedOfBlanks(const QString& text)
{
    // For a tab, a space, "a b" and a space, start stops at 2 and end at 5, which leaves "a b".
    // Text of blanks alone ends with start equal to end and gives an empty string.
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

// The draft and the inputs text are built from m_original, not from the parameter, which has been
// moved from by then. This needs m_original to stay declared before them in the class.
ScriptEditorModel::ScriptEditorModel(AppEnvironment* environment, SavedScript original, QObject* parent)
    : QObject(parent)
    , m_environment(environment)
    , m_original(std::move(original))
    , m_draft(m_original)
    , m_inputsText(m_original.inputs.join(QStringLiteral(", ")))
{
}

SavedScript ScriptEditorModel::newScript()
{
    // The name stays empty, which is what makes isNew true for the editor.
    SavedScript script;
    script.language = ScriptGuard::Language::applescript;
    script.createdAt = QDateTime::currentDateTimeUtc();
    script.updatedAt = script.createdAt;
    return script;
}

QStringList ScriptEditorModel::inputsFrom(const QString& text)
{
    QStringList inputs;
    // "a, ,b c," gives "a" and "b c": the split drops the empty last piece, and the test after
    // trimming drops the blank one. Duplicates are kept.
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        const QString input = trimmedOfBlanks(piece);
        if (!input.isEmpty())
            inputs << input;
    }
    return inputs;
}

QString ScriptEditorModel::title() const
{
    return isNew() ? QStringLiteral("New script") : QStringLiteral("Edit script");
}

// The setters call this only for a value that differs, so a field bound both ways does not keep
// setting itself off.
template <typename Change>
void ScriptEditorModel::changeDraft(Change&& change)
{
    change();
    emit draftChanged();
}

void ScriptEditorModel::setName(const QString& name)
{
    if (name != m_draft.name)
        changeDraft([&] { m_draft.name = name; });
}

void ScriptEditorModel::setSummary(const QString& summary)
{
    if (summary != m_draft.summary)
        changeDraft([&] { m_draft.summary = summary; });
}

QString ScriptEditorModel::language() const
{
    return m_draft.language == ScriptGuard::Language::javascript ? QStringLiteral("javascript") : QStringLiteral("applescript");
}

void ScriptEditorModel::setLanguage(const QString& language)
{
    // Any word other than "javascript" chooses AppleScript.
    const auto chosen = language == u"javascript" ? ScriptGuard::Language::javascript : ScriptGuard::Language::applescript;
    if (chosen != m_draft.language)
        changeDraft([&] { m_draft.language = chosen; });
}

void ScriptEditorModel::setInputsText(const QString& text)
{
    if (text != m_inputsText)
        changeDraft([&] { m_inputsText = text; });
}

void ScriptEditorModel::setSource(const QString& source)
{
    if (source != m_draft.source)
        changeDraft([&] { m_draft.source = source; });
}

bool ScriptEditorModel::canSave() const
{
    // Trimming serves this test only; the draft keeps its name as typed.
    return !trimmedOfBlanks(m_draft.name).isEmpty();
}

void ScriptEditorModel::setError(const QString& error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void ScriptEditorModel::save()
{
    if (!m_environment || !canSave())
        return;
    AppModel& model = m_environment->model();
    m_draft.inputs = inputsFrom(m_inputsText);
    try {
        // The check comes before the library is touched, so a script it throws on leaves the
        // stored one as it was.
        ScriptGuard::check(m_draft.source, m_draft.language, model.settings().terminal());
        // The earlier name goes along so that a rename is understood: with "A" changed to "B", the
        // library gets the draft named "B" together with "A".
        model.library().save(m_draft, isNew() ? std::nullopt : std::optional(m_original.name));
    } catch (...) {
        setError(userMessage(std::current_exception(), model.appName()));
        return;
    }
    model.log().add(ActivityLog::Kind::setting, QStringLiteral("Saved script “%1”").arg(m_draft.name));
    // The order matters to the scripts pane, which lists again on saved and lets go of this editor
    // on closed.
    emit saved();
    emit closed();
}

void ScriptEditorModel::remove()
{
    if (!m_environment || isNew())
        return;
    AppModel& model = m_environment->model();
    try {
        // Goes by the stored name, whatever has been typed into the name field since.
        model.library().remove(m_original.name);
    } catch (...) {
        // The script is still there and still runnable: the person must not think it gone.
        setError(userMessage(std::current_exception(), model.appName()));
        return;
    }
    emit saved();
    emit closed();
}

void ScriptEditorModel::cancel()
{
    emit closed();
}

} // namespace tandrel
