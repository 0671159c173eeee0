#pragma once

// "quorl_lens": a deterministic, located list of the places in the project that concern one
// topic, each with file, line and column, and the findings that cut across them. Six lenses:
// text-style (one file's texts and the spans of their style values), navigation, data (sources,
// their variables, reads and writes), strings (uses crossed with every locale), theme (uses
// crossed with the layers) and refs (every site of an identifier, route or value). Every lens
// answers a payload {"lens", its extras, "count", "nodes"} rendered as Markdown with the payload
// as a JSON block at the end.
//
// A source the markup parser cannot read is left out of a lens. Engine thread.

#include "base/value.h"
#include "mcp_tools/list_read_tools.h"

namespace quorl {

class LensTool {
public:
    static constexpr int kMaxRefs = 24;

    explicit LensTool(SourceToolSettings settings)
        : m_settings(std::move(settings))
    {}
    [[nodiscard]] Value call(const Value& args) const;

    // The report of one payload.
    [[nodiscard]] static QString render(const Value& payload);
    // {"lens", extras, "count", "nodes"} as a tool result.
    [[nodiscard]] static Value answer(const QString& lens, ValueList nodes,
                                      const Value& extra = {});

private:
    SourceToolSettings m_settings;
};

// The lenses, each over the project of one call.
namespace lenses {
[[nodiscard]] Value textStyle(const ProjectFiles& project, const Value& args);
[[nodiscard]] Value navigation(const ProjectFiles& project);
[[nodiscard]] Value data(const ProjectFiles& project);
[[nodiscard]] Value strings(const ProjectFiles& project);
[[nodiscard]] Value theme(const ProjectFiles& project);
[[nodiscard]] Value refs(const ProjectFiles& project, const Value& args);

// Sorts nodes by "file", then "line"; ties keep their order.
void sortByFileAndLine(ValueList& nodes);
} // namespace lenses

} // namespace quorl
