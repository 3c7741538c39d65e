#pragma once

#include "Platform/Defaults.h"

#include <QObject>

#include <memory>

namespace tandrel {

// Defaults over other defaults that say which key each write touched, so that every view bound to a
// key follows a change made anywhere in the program at once.
class ObservableDefaults : public QObject, public Defaults {
    Q_OBJECT
public:
    explicit ObservableDefaults(std::shared_ptr<Defaults> inner, QObject* parent = nullptr);

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

signals:
    // After every write or removal of the key, whether or not the value differed; emitted on the
    // writer's thread.
    void changed(const QString& key);

private:
    std::shared_ptr<Defaults> m_inner;
};

} // namespace tandrel
