#pragma once

// The host's "records" command: lists, reads, fills or clears the record collections of the
// preview's record store, through the records controller when one is active (so that the views
// showing a collection update), else in the store. Answers the event "records" with "requestId"
// first and then "collections", "records", "written", "ok" or "error".
//
// Engine thread only.

#include "preview/preview_commands.h"

namespace quorl {

// More records than this in one fill are refused.
inline constexpr int kMaxFillRecords = 10000;

[[nodiscard]] Task<> handleRecordsCommand(CommandArguments arguments);

} // namespace quorl
