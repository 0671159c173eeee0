#pragma once

// Creating a project from a built-in template: the templates the studio lists, the scaffold of a
// new project into a fresh folder of the projects base folder, and the agent's "create project"
// request with its answers.
//
// Templates are folders below one templates folder, each with its "template.json" (id, name,
// description, tags), its "project.json" and its files; a template of more than 2,000 files or
// 64 MiB is refused.
//
// Blocking file work: callers run these on a file worker.

#include "base/result.h"
#include "base/value.h"
#include "project/named_entries.h"
#include "project/project_template.h"
#include "project/template_instantiator.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

struct TemplateFiles {
    NamedEntries<QByteArray> bytes;
    NamedEntries<QString> texts;
};

class ProjectTemplateFolder {
public:
    explicit ProjectTemplateFolder(QString root)
        : m_root(std::move(root))
    {}

    // The templates in picker order (their "order", then their id); unreadable ones left out.
    [[nodiscard]] std::vector<ProjectTemplate> list() const;
    // The files of the template with that id: texts for markup, JSON, Markdown, CSS, SVG and plain
    // text, bytes for the rest.
    [[nodiscard]] Result<TemplateFiles> files(const QString& templateId) const;

private:
    QString m_root;
};

struct ScaffoldRequest {
    QString name;
    QString templateId;
    std::optional<QString> slug{};
    std::optional<QString> plan{};
    // The folder to create; a fresh one below the base folder when none.
    std::optional<QString> folder{};
    std::optional<FramePixels> frameSize{};
};

// Instantiates the template into the folder (created), writes a non-blank plan to "PLAN.md" and
// answers the folder. `baseFolder` none: the projects folder could not be had.
[[nodiscard]] Result<QString> scaffoldProject(const ScaffoldRequest& request,
                                              const ProjectTemplateFolder& templates,
                                              const std::optional<QString>& baseFolder);

// What the agent's "create project" becomes: the error answer, or the request to confirm.
struct CreateProjectPlan {
    ScaffoldRequest request;
    QString folder;
};

// Reads {"template", "name", "slug", "plan", "frameSize"} and plans the folder; an error answer
// ({"error": ...}) for a missing template or name, a bad frame size, a template that refuses the
// frame size, or a base folder that cannot be had.
[[nodiscard]] std::variant<Value, CreateProjectPlan>
planProjectFromTemplate(const Value& arguments, const ProjectTemplateFolder& templates,
                        const std::optional<QString>& baseFolder);

// {"root", "created": true, "name", "planWritten", "next"}.
[[nodiscard]] Value createdProjectAnswer(const QString& folder, const ScaffoldRequest& request);

} // namespace quorl
