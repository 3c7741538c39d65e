#pragma once

#include "DeviceBridge/Model/JobKind.h"
#include "Tandrel/Windows/AppEnvironment.h"

#include <QHashFunctions>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>

#include <vector>

namespace tandrel {

class AppModel;

// One "always allow" decision as a pane lists it: the job kind and the detail it is remembered
// under (a folder, an app or a site).
struct AllowedItem {
    JobKind kind;
    QString key;

    // The kind, U+001F, the key.
    QString id() const;
    bool operator==(const AllowedItem&) const = default;
};

inline size_t qHash(const AllowedItem& item, size_t seed = 0)
{
    return qHashMulti(seed, item.kind.rawValue, item.key);
}

// The decisions of the model's always-allow store whose kind starts with one of the prefixes, in the
// store's order: nothing is sorted, grouped or merged here.
std::vector<AllowedItem> allowedItems(const QStringList& prefixes, AppModel& model);
// The store's wording of the decision, or the key followed by the kind in parentheses.
QString allowedLabel(const AllowedItem& item);
// Withdraws the decision and logs it. A decision whose switch could not be turned off is still in
// force: that is logged as a failure, the decision stays, and false comes back.
bool stopAlwaysAllowing(const AllowedItem& item, AppModel& model);

// A pane's always-allowed list for QML: each row's "id" and "label", read again whenever `refresh`
// changes and after the switches changed.
class AlwaysAllowedList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tandrel::AppEnvironment* environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(QStringList prefixes READ prefixes WRITE setPrefixes NOTIFY itemsChanged)
    // The owning pane's view-state counter; any change reads the store again.
    Q_PROPERTY(int refresh READ refresh WRITE setRefresh NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
public:
    using QObject::QObject;

    AppEnvironment* environment() const { return m_environment; }
    void setEnvironment(AppEnvironment* environment);
    QStringList prefixes() const { return m_prefixes; }
    void setPrefixes(const QStringList& prefixes);
    int refresh() const { return m_refresh; }
    void setRefresh(int refresh);
    QVariantList items() const { return m_items; }

    // Withdraws the listed decision of that id; any other id changes nothing.
    Q_INVOKABLE void stop(const QString& id);

signals:
    void environmentChanged();
    void itemsChanged();

private:
    void reread();

    QPointer<AppEnvironment> m_environment;
    QMetaObject::Connection m_following;
    QStringList m_prefixes;
    int m_refresh = 0;
    QVariantList m_items;
};

} // namespace tandrel
