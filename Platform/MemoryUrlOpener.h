#pragma once

#include "Platform/UrlOpener.h"

#include <QHash>
#include <QSet>

#include <utility>
#include <vector>

namespace tandrel {

// An opener for tests: records every open, answers applicationFor from a table of schemes, and fails
// the opens it was told to.
class MemoryUrlOpener : public UrlOpener {
public:
    bool open(const QUrl& url, Mode mode) override;
    std::optional<QString> applicationFor(const QUrl& url) const override;

    // The program for a scheme; none removes it.
    void setApplication(const QString& scheme, const std::optional<QString>& desktopEntry);
    // Opening exactly this URL answers false.
    void failOpening(const QUrl& url) { m_failing.insert(url); }

    // Every open asked for, in order, including those that failed.
    const std::vector<std::pair<QUrl, Mode>>& opened() const { return m_opened; }

private:
    QHash<QString, QString> m_applications;
    QSet<QUrl> m_failing;
    std::vector<std::pair<QUrl, Mode>> m_opened;
};

} // namespace tandrel
