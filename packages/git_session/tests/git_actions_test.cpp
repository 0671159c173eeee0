// The "git:" action texts: what each one calls on the session or the host, with what, and the
// answer, for the git window's callbacks and for the studio header's.

#include "git_session/git_actions.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Writes one line per call: the operation and its arguments joined by "|".
class RecordingSession final : public GitActionSession {
public:
    // Session methods and host callbacks write to this one list, so a case can check the order
    // across both.
    QStringList calls;
    // Handed out by sshPublicKey without a line in the call list; a case sees the key only if it
    // reaches the copy callback.
    QString publicKey;

    // An empty argument still leaves its separator: a commit with an empty message is logged as
    // "commit|", while a method without arguments logs its bare name. That difference lets the
    // table tell an empty text from no text. Separators inside arguments are not escaped.
    void note(const QString& name, QStringList args = {})
    {
        args.prepend(name);
        calls.append(args.join(u'|'));
    }
    void toggleWindowSize() override { note(u"toggleWindowSize"_qs); }
    void syncBranch() override { note(u"syncBranch"_qs); }
    void init() override { note(u"init"_qs); }
    void commit(const QString& m) override { note(u"commit"_qs, {m}); }
    void generateMessage() override { note(u"generateMessage"_qs); }
    void setDraft(const QString& t) override { note(u"setDraft"_qs, {t}); }
    void toggleLines(const QString& p) override { note(u"toggleLines"_qs, {p}); }
    void toggleFold(const QString& p) override { note(u"toggleFold"_qs, {p}); }
    void askDiscard(const QString& p) override { note(u"askDiscard"_qs, {p}); }
    // Logs the path before the hunk number, following the method's parameters, although the action
    // text has the number first: "git:undo:2:quorl/a:b.quorl" becomes
    // "revertHunk|quorl/a:b.quorl|2".
    void revertHunk(const QString& p, int h) override
    {
        note(u"revertHunk"_qs, {p, QString::number(h)});
    }
    void setAuthor(const QString& n, const QString& e) override { note(u"setAuthor"_qs, {n, e}); }
    void select(const QString& id) override { note(u"select"_qs, {id}); }
    void dismissError() override { note(u"dismissError"_qs); }
    void dismissOutcome() override { note(u"dismissOutcome"_qs); }
    void confirmPending() override { note(u"confirmPending"_qs); }
    void cancelPending() override { note(u"cancelPending"_qs); }
    void openConnect() override { note(u"openConnect"_qs); }
    void closeConnect() override { note(u"closeConnect"_qs); }
    void draftUrl(const QString& u) override { note(u"draftUrl"_qs, {u}); }
    // All three values are logged, the method included; connect and attach below take only the
    // address and the token, so the middle entry of their action text never shows up in the log.
    void testConnection(const QString& u, const QString& m, const QString& t) override
    {
        note(u"testConnection"_qs, {u, m, t});
    }
    void connect(const QString& u, const QString& t) override { note(u"connect"_qs, {u, t}); }
    void attach(const QString& u, const QString& t) override { note(u"attach"_qs, {u, t}); }
    void fetch() override { note(u"fetch"_qs); }
    void push() override { note(u"push"_qs); }
    void pull() override { note(u"pull"_qs); }
    void askDisconnect() override { note(u"askDisconnect"_qs); }
    void newSshKey() override { note(u"newSshKey"_qs); }
    QString sshPublicKey() const override { return publicKey; }
    void resolveMine(const QString& p) override { note(u"resolveMine"_qs, {p}); }
    void resolveTheirs(const QString& p) override { note(u"resolveTheirs"_qs, {p}); }
    void applyProposal(const QString& p) override { note(u"applyProposal"_qs, {p}); }
    void continueIntegration() override { note(u"continueIntegration"_qs); }
    void askAbort() override { note(u"askAbort"_qs); }
    void createFeature(const QString& n) override { note(u"createFeature"_qs, {n}); }
    void switchBranch(const QString& n) override { note(u"switchBranch"_qs, {n}); }
    void askDeleteBranch(const QString& n) override { note(u"askDeleteBranch"_qs, {n}); }
    void askFinish() override { note(u"askFinish"_qs); }
    void setPolicy(const QString& k, const QString& v) override { note(u"setPolicy"_qs, {k, v}); }
};

// Picks the set of callbacks a case runs with. The same text can differ by host: "git:open" calls
// nothing in the window but opens it from the header, and "git:close" is the other way round.
enum class Host { window, header };

// One row of the table: an action text, the host it is sent from, and the answer and calls it must
// lead to.
struct ActionCase {
    const char* name;
    Host host;
    // The verb ends at the first colon after "git:", and what follows keeps its own colons:
    // "git:commit:fix: a:b" commits "fix: a:b". It is a char16_t literal, turned into a QString
    // when the test runs.
    const char16_t* action;
    // Says whether the text was taken as a git action, not whether anything was done. "git:commit"
    // without a message is handled yet calls nothing, while "git:lines:" with an empty path is not
    // handled at all.
    bool handled;
    // Session calls and callbacks ("cb:" + name) in order, "|" between arguments.
    QStringList calls;
    // Has a default so that only the row that copies an existing key needs to fill it in.
    QString publicKey = {};
};

// The git window gives every callback but the window openers; the header gives only those and
// the file opener.
GitActionCallbacks callbacksFor(Host host, RecordingSession& s)
{
    // Each callback holds the session by reference, so the session must outlive the returned
    // struct. A callback that is not set here stays empty, and the table checks that an action
    // needing it is still handled without a call, as with "git:image:k" from the header.
    GitActionCallbacks callbacks;
    callbacks.openFile = [&s](const QString& path, std::optional<int> line) {
        s.note(u"cb:openFile"_qs, {path, line ? QString::number(*line) : u"-"_qs});
    };
    // The header returns early with its two openers and the file opener; the window's callbacks
    // below are then left empty.
    if (host == Host::header) {
        callbacks.onOpenWindow = [&s] { s.note(u"cb:openWindow"_qs); };
        callbacks.onOpenWindowAt = [&s](bool changes) {
            // The flag is spelled out so the log shows its value. The table expects this callback
            // for "git:open:changes" only; "git:open" and "git:open:x" go to the plain opener
            // above.
            s.note(u"cb:openWindowAt"_qs, {changes ? u"changes"_qs : u"-"_qs});
        };
        return callbacks;
    }
    callbacks.onClose = [&s] { s.note(u"cb:close"_qs); };
    callbacks.onCopy = [&s](const QString& text) { s.note(u"cb:copy"_qs, {text}); };
    callbacks.onOpenUrl = [&s](const QString& url) { s.note(u"cb:openUrl"_qs, {url}); };
    callbacks.onShowImage = [&s](const QString& key) { s.note(u"cb:image"_qs, {key}); };
    // Logs the start index first and then one "caption=key" per picture, so the row shows both the
    // order and the index after parsing. A picture without a caption gives "=b".
    callbacks.onShowGallery = [&s](const std::vector<GitGalleryEntry>& images, int start) {
        QStringList args{QString::number(start)};
        for (const GitGalleryEntry& image : images)
            args.append(image.caption + u'=' + image.key);
        s.note(u"cb:gallery"_qs, args);
    };
    return callbacks;
}

class GitActionTable : public testing::TestWithParam<ActionCase> {};

// The answer and the call list are checked separately, because a handled action may call nothing
// and an unhandled one must leave the list empty.
TEST_P(GitActionTable, StartsWhatTheTextNamesAndAnswersWhetherItWasAGitAction)
{
    const ActionCase& c = GetParam();
    // A fresh session for each row, so no calls carry over from another case.
    RecordingSession session;
    session.publicKey = c.publicKey;
    // The callbacks write into the same session that the action is run on, which is why it is
    // passed twice.
    const bool handled =
        handleGitAction(session, QString::fromUtf16(c.action), callbacksFor(c.host, session));
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(session.calls, c.calls);
}

const Host W = Host::window;
const Host H = Host::header;

// Rows with a number in front split at the first colon. For "git:file:12:screens/home.quorl" the
// head is a number and becomes the line; for "git:file::x" the head is empty, so the whole ":x" is
// the path. "git:undo" is stricter: without a number and a colon it is not handled. List arguments
// that are too short, such as a test with two entries, are handled but start nothing. A changed
// verb needs its missing, empty and extra-colon rows looked at together.
INSTANTIATE_TEST_SUITE_P(
    Verbs, GitActionTable,
    testing::Values(
        ActionCase{"NotGit", W, u"history:x", false, {}},
        ActionCase{"UnknownVerb", W, u"git:frobnicate", false, {}},
        ActionCase{"VerbsAreCaseSensitive", W, u"git:Commit:x", false, {}},
        ActionCase{"BarePrefix", W, u"git:", false, {}},
        ActionCase{"CommitWithoutArgument", W, u"git:commit", true, {}},
        ActionCase{"CommitEmpty", W, u"git:commit:", true, {u"commit|"_qs}},
        ActionCase{"CommitKeepsColons", W, u"git:commit:fix: a:b", true, {u"commit|fix: a:b"_qs}},
        ActionCase{"Window", W, u"git:window", true, {u"toggleWindowSize"_qs}},
        ActionCase{"Refresh", W, u"git:refresh", true, {u"syncBranch"_qs}},
        ActionCase{"Init", W, u"git:init", true, {u"init"_qs}},
        ActionCase{"Generate", W, u"git:generate", true, {u"generateMessage"_qs}},
        ActionCase{"DraftMissing", W, u"git:draft", true, {u"setDraft|"_qs}},
        ActionCase{"Draft", W, u"git:draft:a:b", true, {u"setDraft|a:b"_qs}},
        ActionCase{"LinesMissing", W, u"git:lines", false, {}},
        ActionCase{"LinesEmpty", W, u"git:lines:", false, {}},
        ActionCase{"Lines", W, u"git:lines:quorl/a.quorl", true, {u"toggleLines|quorl/a.quorl"_qs}},
        ActionCase{"Fold", W, u"git:fold:a", true, {u"toggleFold|a"_qs}},
        ActionCase{"FoldEmpty", W, u"git:fold:", false, {}},
        ActionCase{"Discard", W, u"git:discard:a", true, {u"askDiscard|a"_qs}},
        ActionCase{"DiscardMissing", W, u"git:discard", false, {}},
        ActionCase{"Image", W, u"git:image:git-snap:k:before", true,
                   {u"cb:image|git-snap:k:before"_qs}},
        ActionCase{"ImageEmpty", W, u"git:image:", false, {}},
        ActionCase{"ImageWithoutViewer", H, u"git:image:k", true, {}},
        ActionCase{"Undo", W, u"git:undo:2:quorl/a:b.quorl", true,
                   {u"revertHunk|quorl/a:b.quorl|2"_qs}},
        ActionCase{"UndoNotANumber", W, u"git:undo:abc:x", false, {}},
        ActionCase{"UndoNoHunk", W, u"git:undo::x", false, {}},
        ActionCase{"UndoNoColon", W, u"git:undo:3", false, {}},
        ActionCase{"UndoMissing", W, u"git:undo", false, {}},
        ActionCase{"Author", W, u"git:author:[\"Ada\",\"ada@example.org\"]", true,
                   {u"setAuthor|Ada|ada@example.org"_qs}},
        ActionCase{"AuthorOneEntry", W, u"git:author:[\"Ada\"]", true, {}},
        ActionCase{"AuthorNotJson", W, u"git:author:Ada", true, {}},
        ActionCase{"AuthorAnObject", W, u"git:author:{\"a\":1}", true, {}},
        ActionCase{"AuthorNumbersAndNull", W, u"git:author:[12,null]", true,
                   {u"setAuthor|12|"_qs}},
        ActionCase{"SelectChanges", W, u"git:select:changes", true, {u"select|changes"_qs}},
        ActionCase{"SelectMissing", W, u"git:select", true, {}},
        ActionCase{"FileAtLine", W, u"git:file:12:screens/home.quorl", true,
                   {u"cb:openFile|screens/home.quorl|12"_qs}},
        ActionCase{"FileWithoutLine", W, u"git:file:screens/home.quorl", true,
                   {u"cb:openFile|screens/home.quorl|-"_qs}},
        ActionCase{"FileLineZero", W, u"git:file:0:x", true, {u"cb:openFile|x|0"_qs}},
        ActionCase{"FileColonFirst", W, u"git:file::x", true, {u"cb:openFile|:x|-"_qs}},
        ActionCase{"FileMissing", W, u"git:file", false, {}},
        ActionCase{"Dismiss", W, u"git:dismiss", true, {u"dismissError"_qs, u"dismissOutcome"_qs}},
        ActionCase{"Confirm", W, u"git:confirm", true, {u"confirmPending"_qs}},
        ActionCase{"Cancel", W, u"git:cancel", true, {u"cancelPending"_qs}},
        ActionCase{"WizardClose", W, u"git:wizard:close", true, {u"closeConnect"_qs}},
        ActionCase{"WizardOpen", W, u"git:wizard", true, {u"openConnect"_qs}},
        ActionCase{"WizardOther", W, u"git:wizard:x", true, {u"openConnect"_qs}},
        ActionCase{"Later", W, u"git:later", true, {u"closeConnect"_qs}},
        ActionCase{"Url", W, u"git:url:https://h/x.git", true, {u"draftUrl|https://h/x.git"_qs}},
        ActionCase{"UrlMissing", W, u"git:url", true, {u"draftUrl|"_qs}},
        ActionCase{"Test", W, u"git:test:[\"https://h/r\",\"https\",\"tok\"]", true,
                   {u"testConnection|https://h/r|https|tok"_qs}},
        ActionCase{"TestShort", W, u"git:test:[\"https://h/r\",\"https\"]", true, {}},
        ActionCase{"ConnectIgnoresTheMethod", W, u"git:connect:[\"https://h/r\",\"ssh\",\"tok\"]",
                   true, {u"connect|https://h/r|tok"_qs}},
        ActionCase{"ConnectNested", W, u"git:connect:[[\"a\"],\"m\",[1]]", true,
                   {u"connect|[a]|[1]"_qs}},
        ActionCase{"Attach", W, u"git:attach:[\"git@h:r.git\",\"ssh\",\"\"]", true,
                   {u"attach|git@h:r.git|"_qs}},
        ActionCase{"Fetch", W, u"git:fetch", true, {u"fetch"_qs}},
        ActionCase{"Push", W, u"git:push", true, {u"push"_qs}},
        ActionCase{"Pull", W, u"git:pull", true, {u"pull"_qs}},
        ActionCase{"Disconnect", W, u"git:disconnect", true, {u"askDisconnect"_qs}},
        ActionCase{"SshKeyNew", W, u"git:sshkey:new", true, {u"newSshKey"_qs}},
        ActionCase{"SshKeyCopyEmpty", W, u"git:sshkey:copy", true, {}},
        ActionCase{"SshKeyCopy", W, u"git:sshkey:copy", true, {u"cb:copy|ssh-ed25519 AAA"_qs},
                   u"ssh-ed25519 AAA"_qs},
        ActionCase{"SshKeyOther", W, u"git:sshkey:other", false, {}},
        ActionCase{"SshKeyMissing", W, u"git:sshkey", false, {}},
        ActionCase{"Link", W, u"git:link:https://h/x", true, {u"cb:openUrl|https://h/x"_qs}},
        ActionCase{"LinkEmpty", W, u"git:link:", true, {}},
        ActionCase{"ConflictMine", W, u"git:conflict:mine:a:b", true, {u"resolveMine|a:b"_qs}},
        ActionCase{"ConflictTheirs", W, u"git:conflict:theirs:a", true, {u"resolveTheirs|a"_qs}},
        ActionCase{"ConflictProposal", W, u"git:conflict:proposal:a", true,
                   {u"applyProposal|a"_qs}},
        ActionCase{"ConflictContinue", W, u"git:conflict:continue", true,
                   {u"continueIntegration"_qs}},
        ActionCase{"ConflictAbort", W, u"git:conflict:abort", true, {u"askAbort"_qs}},
        ActionCase{"ConflictOther", W, u"git:conflict:x:a", false, {}},
        ActionCase{"ConflictMissing", W, u"git:conflict", false, {}},
        ActionCase{"BranchNew", W, u"git:branch:new:feature/x", true,
                   {u"createFeature|feature/x"_qs}},
        ActionCase{"BranchNewNoName", W, u"git:branch:new", true, {u"createFeature|"_qs}},
        ActionCase{"BranchSwitch", W, u"git:branch:switch:main", true, {u"switchBranch|main"_qs}},
        ActionCase{"BranchDelete", W, u"git:branch:delete:old", true, {u"askDeleteBranch|old"_qs}},
        ActionCase{"BranchFinish", W, u"git:branch:finish", true, {u"askFinish"_qs}},
        ActionCase{"BranchOther", W, u"git:branch:x", false, {}},
        ActionCase{"BranchMissing", W, u"git:branch", false, {}},
        ActionCase{"Policy", W, u"git:policy:integration:merge", true,
                   {u"setPolicy|integration|merge"_qs}},
        ActionCase{"PolicyValueWithColon", W, u"git:policy:featurePrefix:a:b", true,
                   {u"setPolicy|featurePrefix|a:b"_qs}},
        ActionCase{"PolicyNoColon", W, u"git:policy:x", false, {}},
        ActionCase{"PolicyMissing", W, u"git:policy", false, {}},
        ActionCase{"CloseInTheWindow", W, u"git:close", true, {u"cb:close"_qs}},
        ActionCase{"OpenInTheWindowDoesNothing", W, u"git:open", true, {}},
        ActionCase{"HeaderOpens", H, u"git:open", true, {u"cb:openWindow"_qs}},
        ActionCase{"HeaderOpensOther", H, u"git:open:x", true, {u"cb:openWindow"_qs}},
        ActionCase{"HeaderOpensChanges", H, u"git:open:changes", true,
                   {u"cb:openWindowAt|changes"_qs}},
        ActionCase{"HeaderCloseHasNoWindow", H, u"git:close", true, {}},
        ActionCase{"HeaderFile", H, u"git:file:3:quorl/a.quorl", true,
                   {u"cb:openFile|quorl/a.quorl|3"_qs}},
        ActionCase{"HeaderGalleryWithoutViewer", H, u"git:gallery:0:[[\"a\"]]", true, {}},
        ActionCase{"Gallery", W, u"git:gallery:2:[[\"a\",\"A\"],[\"\"],[\"b\"]]", true,
                   {u"cb:gallery|1|A=a|=b"_qs}},
        ActionCase{"GalleryMissing", W, u"git:gallery", false, {}},
        ActionCase{"GalleryWithANumber", W, u"git:gallery:0:[[\"a\"],3]", true, {}}),
    [](const testing::TestParamInfo<ActionCase>& info) {
        // Test names must be unique within the suite and hold no spaces or punctuation, so the
        // host is put in front with an underscore, as in "Header_HeaderFile". Give a new row a
        // name that is not yet used for its host.
        return std::string(info.param.host == Host::window ? "Window_" : "Header_") +
               info.param.name;
    });

// One row for the gallery argument alone, without a session or callbacks, so the parsed value
// itself can be compared.
struct GalleryCase {
    const char* name;
    const char16_t* text;
    // An empty optional means the text is refused as a whole; one bad entry is enough, the good
    // ones before it are not kept.
    std::optional<GitGalleryArgument> expected;
};

class GalleryArgumentTable : public testing::TestWithParam<GalleryCase> {};

TEST_P(GalleryArgumentTable, ParsesStartAndPictures)
{
    // Compares the optional results as a whole: the pictures in order, each with caption and key,
    // and the start index.
    EXPECT_EQ(parseGalleryArgument(QString::fromUtf16(GetParam().text)), GetParam().expected);
}

// The start counts entries as written, so skipped ones must be taken off it. In
// "2:[["a","A"],[""],["b"]]" the empty key at index 1 is dropped, and the start 2 becomes 1, still
// pointing at "b". An empty key after the start changes nothing. The result is then held within
// the list: -5 gives 0, and 1000000000 with two pictures gives 1. A start too large for an int is
// refused, not clamped. A caption that is not text is dropped, but a key that is not text refuses
// the argument.
INSTANTIATE_TEST_SUITE_P(
    Arguments, GalleryArgumentTable,
    testing::Values(
        GalleryCase{"SkippedEntryLowersTheStart", u"2:[[\"a\",\"A\"],[\"\"],[\"b\"]]",
                    GitGalleryArgument{{{u"A"_qs, u"a"_qs}, {QString(), u"b"_qs}}, 1}},
        GalleryCase{"SkippedEntryAfterTheStartKeepsIt", u"1:[[\"a\"],[\"b\"],[\"\"]]",
                    GitGalleryArgument{{{QString(), u"a"_qs}, {QString(), u"b"_qs}}, 1}},
        GalleryCase{"NegativeStartClampsToTheFirst", u"-5:[[\"a\"],[\"b\"]]",
                    GitGalleryArgument{{{QString(), u"a"_qs}, {QString(), u"b"_qs}}, 0}},
        GalleryCase{"HugeStartClampsToTheLast", u"1000000000:[[\"a\"],[\"b\",7]]",
                    GitGalleryArgument{{{QString(), u"a"_qs}, {QString(), u"b"_qs}}, 1}},
        GalleryCase{"StartBeyondInt", u"99999999999:[[\"a\"]]", std::nullopt},
        GalleryCase{"OnlyEmptyKeys", u"0:[[\"\"],[\"\"]]", std::nullopt},
        GalleryCase{"ANumberEntry", u"0:[[\"a\"],3]", std::nullopt},
        GalleryCase{"AnEmptyEntry", u"0:[[\"a\"],[]]", std::nullopt},
        GalleryCase{"AKeyThatIsANumber", u"0:[[1,\"x\"]]", std::nullopt},
        GalleryCase{"NotAList", u"0:{\"a\":1}", std::nullopt},
        GalleryCase{"NotJson", u"0:[[", std::nullopt},
        GalleryCase{"NoStart", u":[[\"a\"]]", std::nullopt},
        GalleryCase{"StartNotANumber", u"x:[[\"a\"]]", std::nullopt},
        GalleryCase{"NoColon", u"[[\"a\"]]", std::nullopt}),
    [](const testing::TestParamInfo<GalleryCase>& info) { return std::string(info.param.name); });

// This is the list form that verbs such as author, test and connect take. Text that is not a JSON
// list gives no value, while a valid list gives exactly one string per entry, so positions can be
// relied on.
TEST(GitJsonListTest, GivesOneTextPerEntryOrNothing)
{
    // No argument at all passes through as no value, so a caller need not check for it first.
    EXPECT_EQ(gitJsonList(std::nullopt), std::nullopt);
    EXPECT_EQ(gitJsonList(u"not json"_qs), std::nullopt);
    // The list inside the object does not count: the outermost value must itself be a list.
    EXPECT_EQ(gitJsonList(u"{\"a\":[1]}"_qs), std::nullopt);
    EXPECT_EQ(gitJsonList(u"\"text\""_qs), std::nullopt);
    // An empty list is a valid answer with no entries and must stay distinct from the no-value
    // cases above.
    EXPECT_EQ(gitJsonList(u"[]"_qs), QStringList{});
    // Entries that are not strings are turned into text in place instead of failing the list. Null
    // becomes an empty string, which keeps later entries at their index, and a nested list comes
    // back in brackets with a comma and a space between items. This is why "git:author:[12,null]"
    // sets the author "12" with an empty mail.
    EXPECT_EQ(gitJsonList(u"[\"a\", 2, 2.5, true, null, [1, [2]]]"_qs),
              (QStringList{u"a"_qs, u"2"_qs, u"2.5"_qs, u"true"_qs, QString(), u"[1, [2]]"_qs}));
}

} // namespace
} // namespace quorl
