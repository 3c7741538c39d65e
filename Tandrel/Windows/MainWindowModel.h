#pragma once

#include "MacKit/Navigation/PaneMap.h"
#include "Tandrel/Windows/AppEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>

#include <map>
#include <optional>

namespace tandrel {

// The main window's decisions: the first-run gate, the selected pane and the segment remembered in
// each pane with a picker, which pane view the detail shows, and the work done each time the content
// shows. Built for the overview, as every opening of the window builds it.
class MainWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    // "onboarding.done" is true; false while it is absent or anything else.
    Q_PROPERTY(bool onboarded READ onboarded NOTIFY onboardedChanged)
    // The sidebar's rows in order, each with "value", "title" and "symbol".
    Q_PROPERTY(QVariantList panes READ panes CONSTANT)
    // The selected pane's raw value; empty when the selection is cleared.
    Q_PROPERTY(QString pane READ pane WRITE selectPane NOTIFY paneChanged)
    Q_PROPERTY(QString paneTitle READ paneTitle NOTIFY paneChanged)
    // The selected pane's picker, each with "value" and "title"; empty when it has none.
    Q_PROPERTY(QVariantList segments READ segments NOTIFY paneChanged)
    // The picker's current segment; empty when the pane has no picker.
    Q_PROPERTY(QString segment READ segment WRITE chooseSegment NOTIFY segmentChanged)
    // The name of the pane view the detail shows.
    Q_PROPERTY(QString detail READ detail NOTIFY detailChanged)
public:
    explicit MainWindowModel(QObject* parent = nullptr);
    MainWindowModel(PaneMap::Destination destination, QObject* parent = nullptr);

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);

    bool onboarded() const { return m_onboarded; }
    QVariantList panes() const;
    QString pane() const;
    QString paneTitle() const;
    QVariantList segments() const;
    QString segment() const;
    QString detail() const;

    std::optional<PaneMap::Pane> selectedPane() const { return m_pane; }
    std::optional<PaneMap::Segment> currentSegment() const;

    // A pane by raw value; any other text clears the selection.
    void selectPane(const QString& pane);
    void selectPane(std::optional<PaneMap::Pane> pane);
    // A segment of the selected pane, remembered for that pane; a segment of another pane is refused.
    void chooseSegment(const QString& segment);
    // The overview's navigation: the destination's pane, and its segment when it has one, which
    // replaces the one remembered there; the other panes keep theirs.
    void go(PaneMap::Destination destination);
    Q_INVOKABLE void go(const QString& destination);

    // Each time the content shows: bring the app forward, re-read the switches, then let the bridge
    // announce them, so what the window shows and what the service knows agree.
    Q_INVOKABLE void shown();
    // The first-run view's button.
    Q_INVOKABLE void continueSetup();

signals:
    void environmentChanged();
    void onboardedChanged();
    void paneChanged();
    void segmentChanged();
    void detailChanged();

private:
    template <typename Change>
    void change(Change&& apply);
    void readOnboarded();

    QPointer<AppEnvironment> m_environment;
    QMetaObject::Connection m_following;
    bool m_onboarded = false;
    std::optional<PaneMap::Pane> m_pane;
    std::map<PaneMap::Pane, PaneMap::Segment> m_segments;
};

} // namespace tandrel
