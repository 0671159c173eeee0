#pragma once

// The platform's answers that cloud sync reads: organisations (workspaces), their projects, a
// project's revisions and one revision's manifest. Each reader takes the decoded JSON value and
// fails with a platform format error (platform_error.h) when the answer does not have the shape
// the platform documents: a kept key of another kind, or a "checked" key (one the system does not
// keep but whose kind it checks) of another kind. Absent keys read as the table of each record
// says.
//
// Plain values; any thread.

#include "base/result.h"
#include "base/value.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

struct OrganizationView {
    QString orgId;
    QString slug;
    QString name;
    std::optional<QString> ownerUserId{};

    [[nodiscard]] static Result<OrganizationView> fromJson(const Value& value);
    [[nodiscard]] Value toJson() const;
};

struct ProjectView {
    QString projectId;
    QString orgId;
    QString slug;
    QString name;
    std::optional<QString> defaultDomain{};
    // The time stamp as the platform writes it (ISO 8601).
    std::optional<QString> updatedAt{};

    [[nodiscard]] static Result<ProjectView> fromJson(const Value& value);
    [[nodiscard]] Value toJson() const;
};

// One file of a cloud revision.
struct SnapshotFileRef {
    QString path;
    QString sha256;
    // The size the platform declares; none when it sends none.
    std::optional<std::int64_t> size{};

    friend bool operator==(const SnapshotFileRef&, const SnapshotFileRef&) = default;
};

struct RevisionManifest {
    QString revisionId;
    std::vector<SnapshotFileRef> files{};
    std::optional<std::int64_t> revision{};

    [[nodiscard]] static Result<RevisionManifest> fromJson(const Value& value);
    [[nodiscard]] Value toJson() const;
    // The sum of the declared sizes; none when some file declares none.
    [[nodiscard]] std::optional<std::int64_t> totalSize() const;
};

// One cloud revision as the platform lists it.
struct RevisionSummary {
    // Empty when the answer had none.
    QString revisionId;
    std::optional<std::int64_t> revision{};
    std::optional<std::int64_t> fileCount{};
    std::optional<QString> committedAt{};

    [[nodiscard]] static Result<RevisionSummary> fromJson(const Value& value);
    [[nodiscard]] Value toJson() const;
    friend bool operator==(const RevisionSummary&, const RevisionSummary&) = default;
};

// One cloud build task as the platform serves it; times are the platform's texts.
struct BuildTask {
    QString taskId;
    // "queued", "running", "succeeded", "failed" (the platform's own words).
    QString status;
    std::optional<QString> revisionId{};
    std::optional<std::int64_t> revision{};
    std::optional<QString> configurationName{};
    std::optional<QString> target{};
    // The download address of the finished artifact.
    std::optional<QString> artifactRef{};
    std::optional<QString> errorCode{};
    std::optional<QString> errorMessage{};
    std::optional<QString> createdAt{};
    std::optional<QString> startedAt{};
    std::optional<QString> finishedAt{};

    [[nodiscard]] static Result<BuildTask> fromJson(const Value& value);
    [[nodiscard]] Value toJson() const;
    [[nodiscard]] bool finished() const { return status == u"succeeded" || status == u"failed"; }
    friend bool operator==(const BuildTask&, const BuildTask&) = default;
};

// {"items": [...]} of a project's build history, as one page; "nextCursor" is checked.
[[nodiscard]] Result<std::vector<BuildTask>> buildsPageFromJson(const Value& value);

// A list answer: a JSON array whose every element is an object; an absent body (null) is the
// empty list.
template <class Record>
[[nodiscard]] Result<std::vector<Record>> recordsFromJson(const Value& value);

// {"items": [...]} of the revision history; "nextCursor" is checked, not followed.
[[nodiscard]] Result<std::vector<RevisionSummary>> revisionHistoryFromJson(const Value& value);

extern template Result<std::vector<OrganizationView>> recordsFromJson(const Value&);
extern template Result<std::vector<ProjectView>> recordsFromJson(const Value&);

} // namespace quorl
