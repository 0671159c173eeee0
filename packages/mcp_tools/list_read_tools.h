#pragma once

// An agent's first view of a project: "quorl_list_files" lists the markup sources and counts the
// pictures under data/; "quorl_read_file" gives one file's text (the editor's unsaved active
// document first), or for a picture, font, PDF, a file that is not UTF-8 or one over the markup
// budget a short summary that tells how to reference it. Nothing outside the project is read.
//
// Engine thread.

#include "base/value.h"
#include "mcp_tools/project_files.h"

namespace quorl {

struct SourceToolSettings {
    QString root;
    ContentProviderRef provider;
    SourceReadLimits limits;

    [[nodiscard]] ProjectFiles project() const { return ProjectFiles(root, provider, limits); }
};

class ListFilesTool {
public:
    explicit ListFilesTool(SourceToolSettings settings)
        : m_settings(std::move(settings))
    {}
    [[nodiscard]] Value call(const Value& args) const;

private:
    SourceToolSettings m_settings;
};

class ReadFileTool {
public:
    explicit ReadFileTool(SourceToolSettings settings)
        : m_settings(std::move(settings))
    {}
    [[nodiscard]] Value call(const Value& args) const;

private:
    SourceToolSettings m_settings;
};

} // namespace quorl
