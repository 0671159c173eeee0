#pragma once

// Client-rendered lists: of the lists the list compilers registered, those whose rows read data
// that changes in the browser are handed to the page script. Their build-time rows leave the page,
// the container is marked "data-quorl-list" with the list's number, and the row template, compiled
// once for a symbolic index, is kept as the row node the script turns into a row function.
//
// Called once per page compile, after the origin analysis, on the compiling engine's thread.

namespace quorl {

class OriginModel;
class WebCompiler;

// Replaces the page's client lists by those that read client data; marks the variables the rows'
// handlers write as changed in the browser.
void resolveClientLists(WebCompiler& compiler, OriginModel& model);

} // namespace quorl
