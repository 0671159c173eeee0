#pragma once

// The page a site server sends when a page cannot be built: a short bilingual notice (Russian for
// "ru" language codes, else English) with the error text shown as text, never as markup.

#include <QString>

namespace quorl {

[[nodiscard]] QString renderFailurePage(const QString& error, const QString& languageCode);

} // namespace quorl
