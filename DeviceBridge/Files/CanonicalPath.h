#pragma once

#include <QString>

namespace tandrel {

// The real path with every link, "." and ".." resolved. For an item that doesn't exist yet, the
// links are followed as far as its folders exist (a dangling link leads to its target) and the
// remaining pieces are kept as they are, so a path is judged by where it would really lead.
// A relative path is taken from the current folder.
QString canonicalPath(const QString& path);

} // namespace tandrel
