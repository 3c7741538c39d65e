#pragma once

#include "MacKit/AppControl/UIRecords.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tandrel {

// The rules that turn walked elements into what the AI agent reads.
namespace UIReading {

// Roles that take typed text, and roles that are picked rather than pressed.
bool isTextRole(const QString& role);
bool isSelectRole(const QString& role);

// The wire names of the actions an element offers, from its Accessibility action names; none for a
// secure element.
QStringList offeredActions(const QStringList& axActions, const QString& role, bool secure);

// Whether the texts (a field's title and label) name a password, card number, code, PIN or the like.
bool isSecretField(const std::vector<std::optional<QString>>& texts);
// A text input whose title or label names a secret.
bool isSecretInput(const UINodeInfo& node);

// Absent and empty stay absent; more than `limit` characters become the first `limit` and "…".
std::optional<QString> cut(const std::optional<QString>& text, qsizetype limit);

// The words of the lower-cased texts joined by one blank, padded with one blank at each end; a word
// is a run of the characters `inWord` accepts. Empty when there are no words.
QString paddedWords(const std::vector<std::optional<QString>>& texts, bool (*inWord)(QChar));

extern const QString snapshotNote;

} // namespace UIReading

} // namespace tandrel
