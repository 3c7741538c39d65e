/*
 * Maps each kind of biometry to its raw value, name and symbol through one table, and builds the
 * approve button's title from the name.
 */
#include "TandrelDesign/Models/TandrelBiometry.h"

#include <QCoreApplication>

namespace TandrelBiometryInfo {

namespace {

struct Row {
    const char* raw;
    const char* name;
    const char* symbol;
};

// Rows are indexed by the enum's numeric value, so their order must follow its declaration; a
// swapped row would mislabel a kind without any error.
constexpr std::array<Row, 4> rows{{
    {"faceID", "Face ID", "faceid"},
    {"touchID", "Touch ID", "touchid"},
    {"opticID", "Optic ID", "opticid"},
    {"passcode", QT_TRANSLATE_NOOP("TandrelBiometry", "Passcode"), "lock"},
}};

} // namespace

QString rawValue(TandrelBiometry biometry)
{
    return QLatin1String(rows[size_t(biometry)].raw);
}

std::optional<TandrelBiometry> fromRaw(const QString& raw)
{
    // The comparison is exact and case-sensitive: "faceID" matches, "faceid" gives nullopt.
    for (TandrelBiometry biometry : allCases) {
        if (raw == rawValue(biometry))
            return biometry;
    }
    return std::nullopt;
}

QString name(TandrelBiometry biometry)
{
    return QCoreApplication::translate("TandrelBiometry", rows[size_t(biometry)].name);
}

QString symbol(TandrelBiometry biometry)
{
    return QLatin1String(rows[size_t(biometry)].symbol);
}

QString approveTitle(TandrelBiometry biometry)
{
    // Passcode has its own full sentence, with the word in lower case.
    if (biometry == TandrelBiometry::passcode)
        return QCoreApplication::translate("TandrelBiometry", "Approve with passcode");
    return QCoreApplication::translate("TandrelBiometry", "Approve with %1").arg(name(biometry));
}

} // namespace TandrelBiometryInfo
