#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace quorl {

// A map from names to values that keeps the order of the file it was read from.
template <class T> using NamedEntries = std::vector<std::pair<QString, T>>;

} // namespace quorl
