#pragma once

#include <QString>

namespace tandrel {

// Whether one file or folder name usually holds keys or passwords (".ssh", "id_rsa", "*.pem", ...),
// tested on its lower-cased form. Such an item is never opened, listed or shared, wherever it is.
bool isSecretName(const QString& name);

} // namespace tandrel
