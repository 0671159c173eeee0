#pragma once

// The template picker: when the person opens a folder that holds no "project.json", a modal
// dialog lists the built-in project templates and makes a project in the folder from the one
// chosen. It answers true only when a project was made; the caller opens the folder then.
//
// A failed creation (the folder meanwhile got a "project.json", a broken template, a disk error)
// keeps the dialog open with the error under the list, so that another template can be tried.
// While a project is being made, neither the rows nor the close button react.
//
// Engine thread only.

#include "async/task.h"
#include "base/result.h"
#include "project/project_template.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <vector>

namespace quorl {

struct TemplatePickerServices {
    // The built-in templates, in the order shown.
    std::function<Task<std::vector<ProjectTemplate>>()> listTemplates;
    // Makes the project of the template in the dialog's folder; the error's message is shown.
    std::function<Task<Result<void>>(QString templateId)> createFromTemplate;
};

// Completes with true when a project was made in `folder`, false when the dialog was closed.
[[nodiscard]] Task<bool> showTemplatePicker(tk::BuildContext& context, QString folder,
                                            TemplatePickerServices services);

} // namespace quorl
