#pragma once

// What the "ProjectBuildsData" element publishes of the builds window's session: 32 outputs in
// writing order (the build access, the history rows grouped by revision, the configurations with
// their readiness and latest artifact, the pre-publish checks, the DNS records custom domains
// need, and the last action error), with the "builds:" actions the screen sends back.
//
// "payAction" is "builds:pay" when the account cannot build or publish for want of a paid plan:
// its publication limit is reached, or its plan has no builds at all ("subscriptionRequired").
//
// Pure; engine thread only (Values).

#include "editor_builders/data_rows.h"

#include <QDateTime>
#include <QStringList>

#include <cstdint>

namespace quorl {

class ProjectBuildsSession;

// The 32 keys in writing order.
[[nodiscard]] const QStringList& projectBuildsDataKeys();

// `now` is when the durations of unfinished builds end.
[[nodiscard]] DataOutputs projectBuildsOutputs(const ProjectBuildsSession& session,
                                               const QDateTime& now);

// Whole seconds as "m:ss" under one hour, else "h:mm:ss"; empty for a negative span.
[[nodiscard]] QString buildSpanText(std::int64_t seconds);

} // namespace quorl
