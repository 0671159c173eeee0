// The "file" API: what it hands to the host's hand-over hook for each kind of reference.

#include "data_test_support.h"
#include "render_test_support.h"

#include "render/ambient_scope.h"
#include "render/data/file_controller.h"
#include "render/host_hooks.h"

#include "element_parser/expressions/invocable.h"

namespace quorl::testing {
namespace {

// Serves text and bytes from one map of paths. A path that is not in the map gives an empty
// optional, which differs from a file that exists with no content.
class ProjectBytes final : public QuorlDataLoaderInterface, public QuorlBytesLoaderInterface {
public:
    Task<std::optional<QString>> loadString(QString path) override
    {
        if (auto found = files.constFind(path); found != files.constEnd())
            co_return std::optional<QString>(QString::fromUtf8(*found));
        co_return std::nullopt;
    }
    Task<std::optional<QByteArray>> loadBytes(QString path) override
    {
        if (auto found = files.constFind(path); found != files.constEnd())
            co_return std::optional<QByteArray>(*found);
        co_return std::nullopt;
    }
    QHash<QString, QByteArray> files;
};

class FileControllerTest : public RenderTest {
protected:
    // The hooks record what reaches the host: requests in `handed`, unresolved paths in `missing`.
    // Both lambdas capture the fixture, so they must not run after it is gone.
    FileControllerTest()
    {
        loader = std::make_shared<ProjectBytes>();
        QuorlHostHooks& hooks = QuorlRegister::hooks();
        hooks.dataLoader = loader;
        hooks.fileHandOver = [this](QuorlFileRequest request) -> Task<> {
            handed.push_back(std::move(request));
            co_return;
        };
        hooks.onAssetMissing = [this](const QString& path) { missing << path; };
        QuorlFileController::registerApi();
    }

    // Calls file.<operation> with the arguments as markup would, and lets the hand-over run.
    void call(const QString& operation, const ValueList& arguments)
    {
        const Value api = QuorlAmbient::peek(u"file"_qs);
        ASSERT_TRUE(api.isMap());
        auto invocable = api.toMap()->value(Value(operation)).hostAs<QuorlInvocable>();
        ASSERT_TRUE(invocable);
        EXPECT_TRUE(invocable->invoke(arguments, {}).has_value());
        // The hand-over is a task that may still be pending when invoke returns. Repeated flushes
        // let a chain of awaits finish before the caller looks at `handed`.
        for (int round = 0; round < 10; ++round)
            tester.clock().flush();
    }

    std::shared_ptr<ProjectBytes> loader;
    std::vector<QuorlFileRequest> handed;
    QStringList missing;
};

TEST_F(FileControllerTest, NoTextNoHandOver)
{
    // No argument, an empty text and a number all count as no reference, which is not the same as
    // a missing file, so nothing is reported either.
    call(u"open"_qs, {});
    call(u"open"_qs, {Value(QString())});
    call(u"save"_qs, {Value(5)});
    EXPECT_TRUE(handed.empty());
    EXPECT_TRUE(missing.isEmpty());
}

TEST_F(FileControllerTest, EachKindOfReferenceIsHandedOverWithItsNameAndType)
{
    loader->files.insert(u"docs/reports/summary.pdf"_qs, "%PDF-1.7");
    call(u"save"_qs, {Value(u"docs/reports/summary.pdf"_qs)});
    // The second argument replaces the name that would otherwise come from the path.
    call(u"open"_qs, {Value(u"docs/reports/summary.pdf"_qs), Value(u"Q3.pdf"_qs)});
    // A web address is passed on as an address and its bytes are not fetched. The name is the last
    // path segment without the query.
    call(u"open"_qs, {Value(u"https://a.example/guides/start.html?x=1"_qs)});
    // With no media type in the reference, the type becomes application/octet-stream and not
    // text/plain. The content is percent-decoded, and with no path to take a name from, "file" is
    // used.
    call(u"save"_qs, {Value(u"data:,hello%20there"_qs)});
    call(u"save"_qs, {Value(u"data:image/png;base64,iVBORw0KGgo="_qs), Value(7)});
    ASSERT_EQ(handed.size(), 5u);

    EXPECT_EQ(handed[0].bytes, QByteArray("%PDF-1.7"));
    EXPECT_EQ(handed[0].name, u"summary.pdf"_qs);
    EXPECT_EQ(handed[0].mimeType, u"application/pdf"_qs);
    EXPECT_EQ(handed[1].name, u"Q3.pdf"_qs);

    EXPECT_EQ(handed[2].url, u"https://a.example/guides/start.html?x=1"_qs);
    EXPECT_FALSE(handed[2].bytes.has_value());
    EXPECT_EQ(handed[2].name, u"start.html"_qs);
    EXPECT_EQ(handed[2].mimeType, u"text/html; charset=utf-8"_qs);

    EXPECT_EQ(handed[3].bytes, QByteArray("hello there"));
    EXPECT_EQ(handed[3].name, u"file"_qs);
    EXPECT_EQ(handed[3].mimeType, u"application/octet-stream"_qs);
    // A name that is not a text is no name.
    EXPECT_EQ(handed[4].name, u"file"_qs);
    EXPECT_EQ(handed[4].mimeType, u"image/png"_qs);
    // Twelve base64 characters, one of them padding, decode to 3 * 3 - 1 = 8 bytes.
    EXPECT_EQ(handed[4].bytes->size(), 8);
}

TEST_F(FileControllerTest, AMissingOrUnusableReferenceIsReportedAndOffersNothing)
{
    // The map holds no files in this test, so both paths go to onAssetMissing. The data reference
    // without content is dropped silently, which is why two entries are expected for three calls.
    call(u"open"_qs, {Value(u"docs/missing.pdf"_qs)});
    call(u"open"_qs, {Value(u"../outside.txt"_qs)});
    call(u"open"_qs, {Value(u"data:,"_qs)});
    EXPECT_TRUE(handed.empty());
    ASSERT_EQ(missing.size(), 2);
    EXPECT_EQ(missing[0], u"docs/missing.pdf"_qs);
    EXPECT_EQ(missing[1], u"../outside.txt"_qs);
}

TEST_F(FileControllerTest, WithoutAHandOverHookNothingIsRead)
{
    // The path does not exist, so an attempt to load it would have been reported. An empty
    // `missing` therefore shows that the hook is checked before the loader is asked.
    QuorlRegister::hooks().fileHandOver = nullptr;
    call(u"open"_qs, {Value(u"docs/missing.pdf"_qs)});
    EXPECT_TRUE(missing.isEmpty());
}

} // namespace
} // namespace quorl::testing
