#pragma once

// How a byte count reads to the user: "512 Б", "1.5 КБ", "12.0 МБ", "1.0 ГБ" (decimal units, one
// digit after the point, "." whatever the locale). Pure; thread-safe.

#include <QString>

#include <cstdint>

namespace quorl {

[[nodiscard]] QString downloadSizeWords(std::int64_t bytes);

} // namespace quorl
