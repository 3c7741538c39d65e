/*
 * Keeps a mark for each recorded fill and hands out the sections that hold fills and scripts
 * apart. A fill takes its name from newBinding first and passes it to mark later; bindings,
 * cleaned and drop then work on that mark. One mutex guards marks and counters, and it is not
 * recursive, so no member calls another of this class while holding it.
 */
#include "MacKit/Safari/FilledTabs.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

QString FilledTabs::newBinding()
{
    // A name the page can't have declared first: a declaration of the same name would make the
    // fill's script fail before it fills anything.
    const quint64 random = QRandomGenerator::system()->generate64();
    const std::lock_guard lock(m_lock);
    // The count alone keeps names distinct within this object; the random part keeps them from
    // being foretold.
    return u"__tandrelFilled"_s + QString::number(++m_count) + u'_' + QString::number(random, 16);
}

void FilledTabs::mark(const QStringList& origins, const QString& binding, const QByteArray& secret)
{
    Mark entry { {}, binding, std::nullopt };
    for (const QString& origin : origins)
        entry.origins << origin.toLower();
    if (!secret.isEmpty())
        entry.password.emplace(secret);
    const std::lock_guard lock(m_lock);
    m_marks.push_back(std::move(entry));
}

QStringList FilledTabs::bindings(const std::optional<QString>& origin) const
{
    const std::lock_guard lock(m_lock);
    QStringList names;
    for (const Mark& mark : m_marks)
        if (!origin || mark.origins.contains(origin->toLower()))
            names << mark.binding;
    return names;
}

void FilledTabs::drop(const QStringList& bindings)
{
    const std::lock_guard lock(m_lock);
    std::erase_if(m_marks, [&](const Mark& mark) { return bindings.contains(mark.binding); });
}

QString FilledTabs::cleaned(const QString& text) const
{
    const std::lock_guard lock(m_lock);
    QString clean = text;
    for (const Mark& mark : m_marks)
        if (mark.password)
            clean = mark.password->cleaned(clean);
    return clean;
}

FilledTabs::Section::~Section()
{
    // An empty or moved-from section has no owner, so moving one never lowers a count twice.
    if (!m_owner)
        return;
    const std::lock_guard lock(m_owner->m_lock);
    --(m_fill ? m_owner->m_fills : m_owner->m_scripts);
}

FilledTabs::Section FilledTabs::enter(bool fill)
{
    const std::lock_guard lock(m_lock);
    // Only the other kind blocks: two fills may be held together, but a script is refused until
    // both have ended.
    if (fill ? m_scripts > 0 : m_fills > 0)
        return {};
    ++(fill ? m_fills : m_scripts);
    return Section(this, fill);
}

FilledTabs::Section FilledTabs::enterFill()
{
    return enter(true);
}

FilledTabs::Section FilledTabs::enterScript()
{
    return enter(false);
}

QString FilledTabs::presence(const QStringList& bindings)
{
    QString expression = u"\"\""_s;
    for (const QString& binding : bindings)
        expression += u" + (typeof "_s + binding + u" === \"undefined\" ? \"0\" : \"1\")"_s;
    return expression;
}

QString FilledTabs::anyPresent(const QStringList& bindings)
{
    QStringList tests;
    for (const QString& binding : bindings)
        tests << u"typeof "_s + binding + u" !== \"undefined\""_s;
    // With no bindings the answer is false, since an empty expression would not parse where a
    // value is needed.
    return tests.isEmpty() ? u"false"_s : tests.join(u" || "_s);
}

} // namespace tandrel
