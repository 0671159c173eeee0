#pragma once

// "quorl preview PATH --tool NAME JSON [--out FILE]": runs one of the agents' preview handlers
// against the file's live preview, without a window, and prints its answer as JSON. A picture in
// the answer ("png") is written to FILE (required then) and printed as its path and size. NAME is
// a handler ("screenshot", "contact_sheet", "motion_strip", "screen_facts", "motion_facts",
// "runtime_lens", "inspect_state", "set_state", "highlight", "clear_highlight", "set_data",
// "records", "text_metrics", "seek", "export", "listen") or a preview control operation ("get",
// "set_device", "set_source", "restart", "web_url").

namespace quorl {

// argv[1] is "preview" and the arguments hold "--tool"; returns the exit code.
[[nodiscard]] int runPreviewToolCommand(int argc, char** argv);

} // namespace quorl
