/*
 * Feeds JSON directly to the functions that read platform records, refusals and identifiers,
 * without a client or an engine. The record tests separate two situations: a missing key falls
 * back to a default, while a checked key of the wrong kind fails the whole record. Refusals are
 * taken from a response to an Error and back, as callers do when they need the status or code.
 */
#include "platform_client/platform_records.h"

#include "base/json.h"
#include "platform_client/platform_apis.h"
#include "platform_client/platform_error.h"

namespace quorl {
namespace {

// Takes the decoded value without a check, so the text must be valid JSON; broken bodies are
// tested through the HTTP client.
Value json(const char* text)
{
    return decodeJsonUtf8(QByteArray(text)).value();
}

TEST(PlatformRecords, AbsentKeysReadAsTheirDefaultsAndCheckedKeysMustHaveTheirKind)
{
    const auto org = OrganizationView::fromJson(json(R"({"orgId": "o1", "status": "active"})"));
    ASSERT_TRUE(org);
    // The default depends on the field: a missing name is an empty string, a missing owner is
    // none.
    EXPECT_EQ(org->name, QString());
    EXPECT_FALSE(org->ownerUserId);

    const auto wrongChecked = ProjectView::fromJson(json(R"({"projectId": "p", "tier": 3})"));
    ASSERT_FALSE(wrongChecked);
    EXPECT_EQ(wrongChecked.error().kind, QLatin1StringView(kPlatformFormatErrorKind));

    // The revision 3.9 loses its fraction and reads as 3. The second file is an empty object,
    // which still counts as a file, with an empty path and digest and an unknown size.
    const auto manifest = RevisionManifest::fromJson(json(
        R"({"revisionId": "r1", "revision": 3.9, "files": [{"path": "a", "sha256": "x", "size": 4}, {}]})"));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->revision, 3);
    ASSERT_EQ(manifest->files.size(), 2u);
    EXPECT_EQ(manifest->files[1], (SnapshotFileRef{QString(), QString(), std::nullopt}));
    EXPECT_FALSE(manifest->totalSize()) << "a file without a size leaves the total unknown";

    // Each text has one thing of the wrong kind, at the top, in the list or in a field. The string
    // "3" is not converted to a number.
    for (const char* bad : {R"([])", R"({"files": {}})", R"({"files": ["a"]})",
                            R"({"files": [{"path": 7}]})", R"({"revision": "3"})",
                            R"({"manifestUrl": false})"}) {
        SCOPED_TRACE(bad);
        const auto read = RevisionManifest::fromJson(json(bad));
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().kind, QLatin1StringView(kPlatformFormatErrorKind));
    }
}

TEST(PlatformRecords, ListsAndHistoryKeepTheAnswersOrder)
{
    // "b" stands before "a", so sorting by id would show.
    const auto orgs = recordsFromJson<OrganizationView>(
        json(R"([{"orgId": "b"}, {"orgId": "a"}])"));
    ASSERT_TRUE(orgs);
    EXPECT_EQ((*orgs)[0].orgId, u"b"_qs);
    // A null value, which stands for an empty body, is an empty list; an object in place of the
    // array is an error.
    EXPECT_TRUE(recordsFromJson<ProjectView>(Value())->empty()) << "an empty body";
    EXPECT_FALSE(recordsFromJson<ProjectView>(json(R"([1])")));
    EXPECT_FALSE(recordsFromJson<ProjectView>(json(R"({})")));

    // The second item lacks most keys and is kept. The cursor for a next page does not disturb the
    // reading.
    const auto history = revisionHistoryFromJson(json(
        R"({"items": [{"revisionId": "r2", "revision": 2, "fileCount": 5, "committedAt": "t", "sizeBytes": 9}, {"revision": 1}], "nextCursor": "c"})"));
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 2u);
    EXPECT_EQ((*history)[0], (RevisionSummary{u"r2"_qs, 2, 5, u"t"_qs}));
    EXPECT_EQ((*history)[1].revisionId, QString()) << "an absent id reads as empty";
    // Unlike a bare list, the history is an object, so here "{}" is valid and means no items.
    EXPECT_TRUE(revisionHistoryFromJson(json("{}"))->empty());
    // The size is not part of the summary but is still checked, so the string "9" fails the list.
    EXPECT_FALSE(revisionHistoryFromJson(json(R"({"items": [{"sizeBytes": "9"}]})")));
}

TEST(PlatformRecords, RefusalsCarryTheProblemAndReadBackFromTheirError)
{
    const PlatformApiException refusal = PlatformApiException::fromResponse(
        429, R"({"code": "rate_limited", "title": "Too Many Requests", "detail": "slow down"})");
    // The message is the detail if there is one, then the title, then "HTTP" with the status; the
    // three refusals in this test show one step each.
    EXPECT_EQ(refusal.message(), u"slow down"_qs);
    const std::optional<PlatformApiException> back = PlatformApiException::from(refusal.toError());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->status, 429);
    EXPECT_EQ(back->code, u"rate_limited"_qs);
    EXPECT_EQ(PlatformApiException::fromResponse(500, "<html>").message(), u"HTTP 500"_qs);
    EXPECT_EQ(PlatformApiException::fromResponse(403, R"({"title": "Forbidden"})").message(),
              u"Forbidden"_qs);
    // An error that did not come from a refusal gives none, which lets callers tell a broken
    // connection from a server's answer.
    EXPECT_FALSE(PlatformApiException::from(Error(u"http"_qs, u"no answer"_qs)));
}

TEST(PlatformIds, OnlyPlainIdentifiersGoIntoPaths)
{
    for (const char16_t* good : {u"prj-1", u"a.b_c", u"A9"})
        EXPECT_TRUE(isSafePlatformId(QString::fromUtf16(good)));
    // "." and ".." consist of allowed characters but have a meaning of their own in a path. The
    // percent sign is refused, so an identifier cannot bring its own escapes.
    for (const char16_t* bad : {u"", u".", u"..", u"a/b", u"a\\b", u"a b", u"ü", u"a%2f"})
        EXPECT_FALSE(isSafePlatformId(QString::fromUtf16(bad))) << QString::fromUtf16(bad).toStdString();
    // 128 characters is the longest identifier accepted.
    EXPECT_TRUE(isSafePlatformId(QString(128, u'x')));
    EXPECT_FALSE(isSafePlatformId(QString(129, u'x')));
}

} // namespace
} // namespace quorl
