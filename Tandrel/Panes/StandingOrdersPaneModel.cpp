/*
 * Passes the fixed texts on to the pane and builds the guide rows from the model's information
 * list. guides and openHelp both go through ConnectorGuide::shown, so a name taken from a listed
 * row finds its guide again. The rows are announced only when the environment changes.
 */
#include "Tandrel/Panes/StandingOrdersPaneModel.h"

#include "DeviceBridge/Pipeline/AskMeBefore.h"
#include "DeviceBridge/Wording/ConnectorGuide.h"
#include "Tandrel/App/AppModel.h"

#include <QVariantMap>

namespace tandrel {

void StandingOrdersPaneModel::setEnvironment(AppEnvironment* environment)
{
    if (environment == m_environment)
        return;
    m_environment = environment;
    emit environmentChanged();
}

QString StandingOrdersPaneModel::title()
{
    return ConnectorGuide::title;
}

QString StandingOrdersPaneModel::intro()
{
    return ConnectorGuide::intro;
}

QString StandingOrdersPaneModel::neverSent()
{
    return AskMeBefore::neverSent;
}

QString StandingOrdersPaneModel::keychainNote()
{
    return ConnectorGuide::keychainNote;
}

QVariantList StandingOrdersPaneModel::guides() const
{
    QVariantList rows;
    if (!m_environment)
        return rows;
    for (const ConnectorGuide::App& guide : ConnectorGuide::shown(m_environment->model().info())) {
        QVariantList steps;
        for (qsizetype i = 0; i < guide.steps.size(); ++i)
            steps << QVariantMap { { QStringLiteral("number"), QString::number(i + 1) }, { QStringLiteral("text"), guide.steps[i] } };
        // A guide without a help page gets an empty string, since the row must hold a value for
        // "help" either way.
        rows << QVariantMap { { QStringLiteral("name"), guide.name }, { QStringLiteral("steps"), steps },
            { QStringLiteral("help"), guide.help ? guide.help->toString() : QString() } };
    }
    return rows;
}

void StandingOrdersPaneModel::openHelp(const QString& guide) const
{
    if (!m_environment)
        return;
    AppModel& model = m_environment->model();
    for (const ConnectorGuide::App& shown : ConnectorGuide::shown(model.info())) {
        // The page is looked up by name in the guides rather than taken from the caller, so an
        // unknown name, or a guide without a page, opens nothing.
        if (shown.name == guide && shown.help)
            model.urlOpener().open(*shown.help, UrlOpener::Mode::ordinary);
    }
}

} // namespace tandrel
