#pragma once

// The tools that find, open, inspect, create and download projects and list templates and
// macros, each one operation of the project-control handler: "get", "open", "list_macros",
// "list_templates", "create_project", "find_projects" and "download_project". Also the two
// functions with which that handler answers a request for one template.
//
// Free functions; they call the handler they are given on the calling engine's thread.

#include "mcp_tools/tool_set.h"

#include <QMap>
#include <QStringList>

namespace quorl {

[[nodiscard]] Task<Value> callProjectTool(ToolOpHandler handler, QString op, Value args);
// The Markdown of a successful answer to `op`.
[[nodiscard]] QString projectMarkdown(const QString& op, const Value& answer);

// A template's files: relative path -> text.
using TemplateFiles = QMap<QString, QString>;

// {"template": details} when the files hold "project.json", else {"error": "There is no
// template ..."} naming the known ids.
[[nodiscard]] Value templateReply(const QString& id, const TemplateFiles& files,
                                  QStringList knownIds);
// The details map of a template. Throws ToolError when a file is JSON of the wrong shape.
[[nodiscard]] Value templateDetails(const QString& id, const TemplateFiles& files);

} // namespace quorl
