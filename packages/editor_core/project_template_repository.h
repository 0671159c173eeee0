#pragma once

// The built-in project templates: the folders "project_templates/<id>/" of the content bundle,
// each with its "template.json" (id, name, description, tags, ...), its "project.json" and its
// files. Template ids are one safe path segment ([A-Za-z0-9._-], not starting with "."); a
// template of more than 2,000 files or 64 MiB is refused.
//
// Owned by the window's editor plug-in; engine thread only (the bundle reads on its file
// worker). Stateless between calls: a new content revision is seen at the next call.

#include "async/task.h"
#include "base/result.h"
#include "project/named_entries.h"
#include "project/project_template.h"
#include "project/scaffold_file.h"
#include "project/template_instantiator.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class ContentBundle;

struct ProjectTemplateFiles {
    // Markup, JSON, Markdown, CSS, SVG, ARB and plain text, by template-relative path.
    NamedEntries<QString> texts;
    // Everything else.
    NamedEntries<QByteArray> bytes;
};

class ProjectTemplateRepository {
public:
    // `contentRoot` is the bundle's key prefix of the content ("assets/sealed/editor_ui"); empty
    // when the keys start at the content.
    ProjectTemplateRepository(std::shared_ptr<const ContentBundle> bundle, QString contentRoot);

    // Every template whose "template.json" reads, by name ignoring case; broken ones skipped.
    [[nodiscard]] Task<std::vector<ProjectTemplate>> list() const;
    // The template's files; fails ("project.template") for an unsafe or unknown id, a template
    // past the limits or a text file that is not UTF-8.
    [[nodiscard]] Task<Result<ProjectTemplateFiles>> loadFiles(QString id) const;
    // The plan of a new project named `identifier` (its configurations become identifier + "_" +
    // target, a motion's frame the given size, else the template's own); fails as loadFiles
    // does, and as the template instantiator does for a broken template. (Whether a motion
    // template may go without a frame size is the caller's question: an agent must ask the
    // person, the studio takes the template's frame.)
    [[nodiscard]] Task<Result<TemplateInstance>>
    instantiate(QString id, QString identifier, std::optional<FramePixels> frameSize) const;

    [[nodiscard]] static bool isTemplateId(const QString& id);

private:
    [[nodiscard]] QString prefix() const;

    std::shared_ptr<const ContentBundle> m_bundle;
    QString m_contentRoot;
};

// The name of a project made from a template in `folder`: its last non-empty piece between "/"
// separators ("Shop" for "/work/Shop/"), "app" when there is none. A backslash is an ordinary
// character of a Linux folder name.
[[nodiscard]] QString templateProjectName(const QString& folder);

} // namespace quorl
