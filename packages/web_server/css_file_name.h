#pragma once

// The file name of a stylesheet served as a file: eight lower-case hexadecimal digits of the
// 32-bit FNV-1a hash of the text's UTF-16 code units ("a" gives "e40c292c"). Equal texts share a
// name, so pages that carry the same shared CSS link one file.

#include <QString>
#include <QStringView>

namespace quorl {

[[nodiscard]] QString cssFileName(QStringView css);

} // namespace quorl
