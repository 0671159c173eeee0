#pragma once

// The builds window's native form, shown in place of its markup screen when that document cannot
// be loaded: a fixed two-pane layout with the build list on the left and, on the right, the
// selected build's details or a pane for a new build of one configuration (its readiness, the
// pre-publish checks to consent to, the build button and the content publication).
//
// It works on the window's builds controller, transfers and services (from the operations) but
// keeps its own configuration choice, checklist, consents, filter, selection and messages: they
// start afresh at every opening. Builds, readiness, history and downloads are the shared ones, so
// the toolbar and the markup screen see their effects.
//
// Engine thread only.

#include "editor_core/project_builds_actions.h"

#include "async/task.h"

#include "toolkit/widgets/component.h"

#include <functional>
#include <memory>

namespace quorl {

struct ProjectBuildsNativeInputs {
    std::shared_ptr<ProjectBuildsOperations> operations;
    // Opens the platform link dialog; completes when it closed. None: "Link project" does
    // nothing.
    std::function<Task<>(tk::BuildContext& context)> link{};
    // Opens the billing settings once the window has closed; none: the window only closes.
    std::function<void()> plans{};
};

// The view that fills the builds window's frame.
[[nodiscard]] tk::ViewPtr projectBuildsNativeDialog(ProjectBuildsNativeInputs inputs);

// A configuration as the drop-down lists it: name · target · artifact kind (its own artifact,
// else "apk", "ipa", "dmg" or "site" by the target, else the target).
[[nodiscard]] QString configurationChoiceLabel(const BuildConfiguration& configuration);

} // namespace quorl
