/*
 * Checks a manifest text in two passes that share one list of findings. The first walks a JSON
 * outline, which keeps the offsets of keys and values, and looks for unknown keys, kinds and
 * targets. The second decodes the text again for the project model and maps the model's error
 * message back to a place in the outline. ManifestFindings gathers the results and sorts them when
 * they are taken. A syntax error ends the work early, since the later checks need a readable
 * outline.
 */
#include "analyzer/project_manifest_validator.h"

#include "analyzer/closest_names.h"
#include "analyzer/json_outline.h"
#include "base/json.h"
#include "base/line_index.h"
#include "base/value_map.h"
#include "project/project_manifest.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorl {

namespace {

using namespace Qt::StringLiterals;
using Kind = JsonOutlineNode::Kind;

// The keys accepted at the root, and also the pool that suggestions are drawn from. A key the
// model starts to read must be added here too, or checkKeys will report it as not read.
const QStringList kManifestKeys{u"schemaVersion"_s,  u"title"_s,   u"version"_s, u"entry"_s,
                                u"docs"_s,           u"theme"_s,   u"locales"_s, u"designWidth"_s,
                                u"configurations"_s, u"domains"_s, u"remote"_s,  u"brandKit"_s,
                                u"minRuntime"_s,     u"update"_s,  u"git"_s};

// The same for one entry of "configurations". Some names, such as "entry" and "theme", stand in
// both lists because they are accepted at both levels.
const QStringList kConfigurationKeys{u"name"_s,    u"target"_s,      u"kind"_s,    u"artifact"_s,
                                     u"plugins"_s, u"permissions"_s, u"entry"_s,   u"theme"_s,
                                     u"locales"_s, u"pages"_s,       u"settings"_s};

// The kinds of output the editor and the builds recognise.
const QStringList kKinds{u"app"_s, u"website"_s, u"motion"_s, u"brandkit"_s};

// The build targets the builds know.
const QStringList kTargets{u"android"_s, u"ios"_s, u"macos"_s,    u"windows"_s,
                           u"linux"_s,   u"web"_s, u"brandkit"_s, u"motion"_s};

// Collects findings by text offset and gives them out as diagnostics in text order. Checks can
// therefore run in whatever order suits them.
class ManifestFindings {
public:
    explicit ManifestFindings(const QString& text)
        : m_lines(text)
    {}

    void add(DiagnosticSeverity severity, int start, int end, const QString& code,
             const QString& message)
    {
        // Offsets become full locations here, so the checks deal only in the offsets of the
        // outline. The last field stays empty for all of these findings.
        m_findings.push_back({severity, {location(start), location(end)}, message, code, {}});
    }

    // Moves the findings out, so it is meant to be called once, as the last step.
    std::vector<Diagnostic> take()
    {
        // Stable, so findings that start at the same offset keep the order in which they were
        // added. An unknown key at offset 30 is added before a missing "configurations" placed at
        // offset 0, yet comes after it in the result.
        std::stable_sort(m_findings.begin(), m_findings.end(),
                         [](const Diagnostic& a, const Diagnostic& b) {
                             return a.range.start.offset < b.range.start.offset;
                         });
        return std::move(m_findings);
    }

private:
    SourceLocation location(int offset) const
    {
        return {offset, m_lines.lineOf(offset), int(m_lines.columnOf(offset))};
    }

    LineIndex m_lines;
    std::vector<Diagnostic> m_findings;
};

// Returns a sentence with a leading space, ready to be appended to a message, or an empty string
// when no known name is close enough.
QString suggestion(const QString& word, const QStringList& known)
{
    const QStringList close = closestNames(word, known, 1, 2);
    return close.isEmpty() ? QString() : u" Did you mean \""_s + close.first() + u"\"?"_s;
}

// Looks only at the direct members of `object`; nested objects need a call of their own with their
// own list.
void checkKeys(const JsonOutlineNode& object, const QStringList& known, const QString& what,
               ManifestFindings& findings)
{
    for (const JsonOutlineNode::Member& member : object.members) {
        if (known.contains(member.key))
            continue;
        findings.add(DiagnosticSeverity::warning, member.keyStart, member.keyEnd,
                     u"unknown_manifest_key"_s,
                     u"Unknown key \""_s + member.key + u"\" in "_s + what +
                         u"; it is not read."_s + suggestion(member.key, known));
    }
}

// A text value that must be one of `known`; other value kinds are left to the model's reading.
void checkWord(const JsonOutlineNode::Member* member, const QStringList& known, const QString& code,
               const QString& what, ManifestFindings& findings)
{
    // A null `member` means that the key is absent, which is allowed here, so callers can pass the
    // result of a lookup straight on. An empty text is passed over as well.
    if (!member || member->value->kind != Kind::string || member->value->text.isEmpty())
        return;
    const QString& word = member->value->text;
    if (known.contains(word))
        return;
    findings.add(DiagnosticSeverity::warning, member->value->start, member->value->end, code,
                 u"Unknown "_s + what + u" \""_s + word + u"\"; the known ones are "_s +
                     known.join(u", "_s) + u'.' + suggestion(word, known));
}

void checkConfigurations(const JsonOutlineNode& root, ManifestFindings& findings)
{
    const JsonOutlineNode::Member* configurations = root.member(u"configurations");
    // An absent list and an empty one count the same; they differ only in where the finding lands.
    if (!configurations ||
        (configurations->value->kind == Kind::array && configurations->value->items.empty())) {
        // With no key to point at, the finding marks the first character of the root object.
        const int start = configurations ? configurations->keyStart : root.start;
        const int end = configurations ? configurations->keyEnd : root.start + 1;
        findings.add(DiagnosticSeverity::warning, start, end, u"no_build_configuration"_s,
                     u"project.json declares no build configuration; add one to "
                     u"\"configurations\", such as {\"name\": \"app\", \"target\": \"android\"} "
                     u"or {\"name\": \"site\", \"target\": \"web\", \"kind\": \"website\"}."_s);
        return;
    }
    // A value of another kind has no entries to walk, and no finding is added for it here.
    if (configurations->value->kind != Kind::array)
        return;
    for (const std::unique_ptr<JsonOutlineNode>& item : configurations->value->items) {
        if (item->kind != Kind::object)
            continue;
        checkKeys(*item, kConfigurationKeys, u"a build configuration"_s, findings);
        checkWord(item->member(u"kind"), kKinds, u"unknown_build_kind"_s, u"kind"_s, findings);
        checkWord(item->member(u"target"), kTargets, u"unknown_build_target"_s, u"target"_s,
                  findings);
    }
}

// Where the model's message points: the key it names in double quotes, else the file's start.
std::pair<int, int> placeOfModelError(const JsonOutlineNode& root, const QString& message)
{
    // Matches only quoted words made of letters, so a quoted name with a digit, space or hyphen is
    // passed over.
    static const QRegularExpression quotedKey(u"\"([A-Za-z]+)\""_s);
    QRegularExpressionMatchIterator matches = quotedKey.globalMatch(message);
    while (matches.hasNext()) {
        const QString key = matches.next().captured(1);
        // The first quoted word that is also a root key wins. In a message that quotes "abc" and
        // then "entry", "abc" is skipped unless the root has such a key, and the key "entry" is
        // marked.
        if (const JsonOutlineNode::Member* member = root.member(key))
            return {member->keyStart, member->keyEnd};
    }
    // The model names a configuration by its own name; its list stands for it.
    const JsonOutlineNode::Member* configurations = root.member(u"configurations");
    // The first letter is left off so that both "Configuration" and "configuration" match.
    if (configurations && message.contains(u"onfiguration"))
        return {configurations->keyStart, configurations->keyEnd};
    return {root.start, root.start + 1};
}

} // namespace

std::vector<Diagnostic> validateJsonSyntax(const QString& text)
{
    const JsonOutline outline = readJsonOutline(text);
    if (!outline.error)
        return {};
    ManifestFindings findings(text);
    // Start and end are the same offset: the finding marks the point where reading stopped, not a
    // stretch of text.
    findings.add(DiagnosticSeverity::error, outline.error->offset, outline.error->offset,
                 u"json_syntax"_s,
                 u"The file is not valid JSON: "_s + outline.error->message + u'.');
    return findings.take();
}

std::vector<Diagnostic> validateProjectManifest(const QString& text)
{
    const JsonOutline outline = readJsonOutline(text);
    if (outline.error)
        return validateJsonSyntax(text);
    ManifestFindings findings(text);
    const JsonOutlineNode& root = *outline.root;
    // Valid JSON may also be a list, a text or a number. The checks below look up members, so
    // anything but an object is reported whole and ends the validation.
    if (root.kind != Kind::object) {
        findings.add(DiagnosticSeverity::error, root.start, root.end, u"manifest_format"_s,
                     u"project.json must hold a JSON object."_s);
        return findings.take();
    }
    checkKeys(root, kManifestKeys, u"project.json"_s, findings);
    checkConfigurations(root, findings);
    // The outline has positions but is not what the model reads, so the text is decoded a second
    // time into a Value.
    const Result<Value> decoded = decodeJson(text);
    if (decoded && decoded->isMap()) {
        const Result<ProjectManifest> manifest = ProjectManifest::fromJson(*decoded->toMap());
        if (!manifest) {
            // The model reports a message without an offset, so the place is worked out from the
            // wording. A change to the model's messages can move the finding.
            const auto [start, end] = placeOfModelError(root, manifest.error().message);
            findings.add(DiagnosticSeverity::error, start, end, u"manifest_format"_s,
                         manifest.error().message);
        }
    }
    return findings.take();
}

Diagnostic missingProjectManifest()
{
    return {DiagnosticSeverity::warning,
            {},
            u"The folder has no project.json, so it is no project: its pages are checked without "
            u"one. \"quorl new DIR\" creates a project with its project.json."_s,
            u"missing_manifest"_s,
            {}};
}

} // namespace quorl
