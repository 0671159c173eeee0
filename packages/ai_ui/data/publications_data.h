#pragma once

// "PublicationsData": the account's publications for the publications document: "publications"
// (each {projectId, projectSlug, name, url, state, revision, hasSite, contentOnly, hasApps,
// isBusy, unpublishedReason, canUnpublish, appsInactive, buildCount, apps, unpublishAction
// "unpublish:" + id, openAction "open-url:" + address or ""}, each app {target, active, revision,
// downloadAction, downloadPhase, downloadFraction, saved, revealAction, publicationName}),
// "count", "builds" (every publication's apps in one list, for a document that lists them
// apart), "loading" and "error". It follows the controller, the downloads and the saved paths.
//
// Engine thread only.

#include "ai_ui/publications/ai_publications_screen.h"

#include "editor_builders/data_element.h"

#include <memory>

namespace quorl {

class PublicationsDataBuilder final : public EditorDataBuilder {
public:
    explicit PublicationsDataBuilder(std::shared_ptr<const PublicationsServices> services);
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
    static const std::vector<QString>& outputKeys();

private:
    std::shared_ptr<const PublicationsServices> m_services;
};

} // namespace quorl
