#pragma once

// readLibraryCatalogue: one read of an editor library's catalogue (the fonts, the icon sets) for
// the data elements that list it. A failed read is logged with what was read and answers
// nothing, so that the element can keep the entries it has and say that the read failed.

#include "async/task.h"
#include "base/result.h"

#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

template <typename Entry>
using LibraryCatalogueLoader = std::function<Task<Result<std::vector<Entry>>>()>;

// The entries, or nothing when there is no loader or the read failed.
template <typename Entry>
Task<std::optional<std::vector<Entry>>> readLibraryCatalogue(LibraryCatalogueLoader<Entry> loader,
                                                             const char* what)
{
    if (!loader)
        co_return std::nullopt;
    auto loading = loader();
    Result<std::vector<Entry>> result = co_await std::move(loading);
    if (!result) {
        qWarning("[brandkit] the %s was not read: %s", what, qPrintable(result.error().message));
        co_return std::nullopt;
    }
    co_return std::move(*result);
}

} // namespace quorl
