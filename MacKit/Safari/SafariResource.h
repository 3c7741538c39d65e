#pragma once

#include <QString>

namespace tandrel {

// The text of one of the scripts Safari control sends whole into Safari, built into the library.
QString safariResource(const QString& name);

} // namespace tandrel
