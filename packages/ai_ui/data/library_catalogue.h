#pragma once

// What the data elements that list an editor library (the fonts, the icon sets) share: one read
// of the library's catalogue, and the warming of the previews of the rows on show.
//
// A failed read is logged with what was read and answers nothing, so that the element can keep
// the entries it has and say that the read failed. Previews are warmed one family at a time;
// runs may overlap (a new query starts one while another waits), and the families tried keep
// them from asking twice.

#include "async/task.h"
#include "base/result.h"

#include "toolkit/widgets/component.h"

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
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

// The first `count` entries (none for a count below one): the rows whose previews are warmed.
template <typename Entry>
std::vector<Entry> firstLibraryEntries(std::vector<Entry> entries, std::int64_t count)
{
    const auto wanted = std::size_t(std::max<std::int64_t>(count, 0));
    if (entries.size() > wanted)
        entries.resize(wanted);
    return entries;
}

// Asks `warmer` for the preview of each entry whose family is not in `tried` yet, in order;
// `take` hears each answer while the element is still mounted. `tried` belongs to the element:
// it is only touched while `alive` says the element is there.
template <typename Entry, typename Answer>
Task<> warmLibraryPreviews(std::function<Task<Answer>(QString slug, QString family)> warmer,
                           std::vector<Entry> visible, QSet<QString>* tried,
                           std::function<void(const Entry&, Answer)> take, tk::StateAnchor alive)
{
    if (!warmer)
        co_return;
    for (const Entry& entry : visible) {
        if (!alive.mounted())
            co_return;
        if (tried->contains(entry.family))
            continue;
        tried->insert(entry.family);
        auto warming = warmer(entry.slug, entry.family);
        Answer answer = co_await std::move(warming);
        if (!alive.mounted())
            co_return;
        take(entry, std::move(answer));
    }
}

} // namespace quorl
