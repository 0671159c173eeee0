#pragma once

// The file name of a stylesheet served as a file: eight lower-case hexadecimal digits of the
// 32-bit FNV-1a hash of the text's UTF-16 code units ("a" gives "e40c292c"). Equal texts share a
// name, so pages that carry the same shared CSS link one file.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace quorl {

[[nodiscard]] QString cssFileName(QStringView css);

// The subresource integrity value of a file served with the site: "sha384-" and the base64 of the
// SHA-384 of its bytes, which a browser checks before it uses the file.
[[nodiscard]] QString subresourceIntegrity(QByteArrayView bytes);

} // namespace quorl
