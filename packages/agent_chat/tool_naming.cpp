/*
 * Turns the raw name and input of a tool call into what a person reads: an activity key with a
 * subject, an icon with a word, and the server pattern for an approval. Matching runs on the
 * lower-cased base name, and the rules are ordered, so the first one that fits decides and moving
 * one can change the result for names that fit several. toolActivityText joins the key's phrase to
 * the subject, while toolChipLookOf starts from toolKindOf and falls back to the first word of the
 * name. The last functions judge the state of calls and of whole groups. Nothing here keeps state
 * between calls.
 */
#include "agent_chat/tool_naming.h"

#include "base/value_map.h"
#include "base/value_text.h"
#include "editor_ui/l10n/editor_localizations.h"

#include <initializer_list>

namespace quorl {

namespace {

// Counted in UTF-16 units with the ellipsis included: a longer subject keeps 47 units and gains
// "…".
constexpr qsizetype kSubjectChars = 48;

// Substring test, case-sensitive like isAny, so callers pass a name already in lower case.
bool hasAny(const QString& text, std::initializer_list<QStringView> needles)
{
    for (QStringView needle : needles)
        if (text.contains(needle))
            return true;
    return false;
}

// Whole-name test, for words that would catch too much as substrings: "task" must not claim
// "taskoutput".
bool isAny(const QString& text, std::initializer_list<QStringView> names)
{
    for (QStringView name : names)
        if (text == name)
            return true;
    return false;
}

QString withoutQuorlPrefix(const QString& name)
{
    // Both spellings of the prefix are six characters long, which is what mid(6) drops. The test
    // is case-sensitive.
    if (name.startsWith(u"quorl_") || name.startsWith(u"quorl-"))
        return name.mid(6);
    return name;
}

// The first piece between "_", "-" and white space; the whole text when every piece is empty.
QString firstWord(const QString& text)
{
    qsizetype start = 0;
    // The loop runs one step past the last character so that the end of the text closes the last
    // piece. The size test comes first in the condition, so text[i] is not read there.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool cut =
            i == text.size() || text[i] == u'_' || text[i] == u'-' || text[i].isSpace();
        if (!cut)
            continue;
        // An empty piece, as between two separators in a row, is skipped: "_get-state" gives
        // "get".
        if (i > start)
            return text.mid(start, i - start);
        start = i + 1;
    }
    return text;
}

// A list as "a, b" or "a, b, …"; empty items are dropped.
QString shortListText(const ValueList& list)
{
    QStringList items;
    for (const Value& item : list) {
        const QString text = item.isString() ? item.toString() : valueToText(item);
        if (!text.isEmpty())
            items.push_back(text);
    }
    // Counted after the empty items are gone, so {"a", "", "b"} gives "a, b" without an ellipsis,
    // and an empty list gives empty text.
    if (items.size() <= 2)
        return items.join(u", ");
    return items[0] + u", " + items[1] + u", …";
}

} // namespace

QString toolBaseName(const QString& name)
{
    // For "mcp__files__read_file" the last "__" is at 10, so the name from 12 on remains:
    // "read_file". Single underscores do not split.
    const qsizetype at = name.lastIndexOf(u"__");
    return at < 0 ? name : name.mid(at + 2);
}

QString toolKindOf(const QString& name)
{
    // The tests run from top to bottom and the first hit returns. "list_open_tabs" is therefore a
    // "list" and not an "open", and "WebSearch" is a "search" while "WebFetch" reaches "web".
    const QString n = toolBaseName(name).toLower();
    if (isAny(n, {u"agent", u"task"}))
        return u"agent"_qs;
    if (n.contains(u"screenshot"))
        return u"shot"_qs;
    if (n.contains(u"list"))
        return u"list"_qs;
    if (n.contains(u"read"))
        return u"read"_qs;
    if (hasAny(n, {u"search", u"grep", u"glob"}))
        return u"search"_qs;
    if (hasAny(n, {u"write", u"create"}))
        return u"write"_qs;
    if (hasAny(n, {u"edit", u"replace", u"set_code", u"set_source"}))
        return u"edit"_qs;
    if (hasAny(n, {u"bash", u"shell", u"command", u"run"}))
        return u"bash"_qs;
    if (hasAny(n, {u"preview", u"render"}))
        return u"preview"_qs;
    if (hasAny(n, {u"goto", u"open", u"focus", u"tab"}))
        return u"open"_qs;
    if (hasAny(n, {u"validate", u"check"}))
        return u"check"_qs;
    if (n.contains(u"todo"))
        return u"todo"_qs;
    if (hasAny(n, {u"fetch", u"web"}))
        return u"web"_qs;
    if (n.contains(u"schema"))
        return u"schema"_qs;
    return u"other"_qs;
}

QString toolActivityKeyOf(const QString& name)
{
    // Tested on the full name, because toolBaseName would cut off a server called
    // "quorl-knowledge".
    if (name.contains(u"quorl-knowledge") || name.contains(u"knowledge_ask"))
        return u"chatActKnowledge"_qs;
    // Lower-casing comes before the prefix is removed, so "Quorl_Get_State" loses its prefix too.
    const QString n = withoutQuorlPrefix(toolBaseName(name).toLower());
    struct Rule {
        bool matches;
        const char16_t* key;
    };
    // In order: the first that holds wins ("quorl_get_project" is a project activity, not a read).
    const Rule rules[] = {
        {isAny(n, {u"agent", u"task", u"delegate"}), u"chatActAgent"},
        {n == u"toolsearch", u"chatActTools"},
        {n == u"taskoutput", u"chatActAgent"},
        {n.contains(u"ask_user") || n == u"askuserquestion", u"chatActAsk"},
        {n.contains(u"plan"), u"chatActPlan"},
        {n.contains(u"screenshot") || isAny(n, {u"render", u"screen"}) ||
             n.contains(u"preview_component"),
         u"chatActShot"},
        {n.contains(u"preview"), u"chatActPreview"},
        {n.contains(u"browser"), u"chatActBrowser"},
        {n.contains(u"generate_image"), u"chatActImage"},
        {hasAny(n, {u"icons", u"asset"}), u"chatActAssets"},
        {hasAny(n, {u"records", u"set_data"}), u"chatActData"},
        {n.contains(u"brand_kit") || n == u"tokens", u"chatActTheme"},
        {hasAny(n, {u"project", u"template", u"macros"}), u"chatActProject"},
        {hasAny(n, {u"diagnostic", u"validate", u"check"}) || n == u"analyze", u"chatActCheck"},
        {n.contains(u"schema"), u"chatActSchema"},
        {hasAny(n, {u"state", u"element", u"select_mode", u"lens"}), u"chatActState"},
        {hasAny(n, {u"tab", u"panel", u"goto", u"code_selection"}), u"chatActOpen"},
        {n.contains(u"todo"), u"chatActTodo"},
        {hasAny(n, {u"fetch", u"web"}) || n == u"url", u"chatActWeb"},
        {n.contains(u"skill"), u"chatActSkill"},
        {hasAny(n, {u"format", u"decompress"}), u"chatActFormat"},
        {hasAny(n, {u"bash", u"shell", u"command"}) || n.startsWith(u"run"), u"chatActBash"},
        {n.contains(u"list") || n == u"glob", u"chatActList"},
        {hasAny(n, {u"locate", u"search", u"grep", u"find"}), u"chatActSearch"},
        {hasAny(n, {u"write", u"create"}), u"chatActWrite"},
        {hasAny(n, {u"edit", u"replace"}), u"chatActEdit"},
        {hasAny(n, {u"read", u"get"}), u"chatActRead"},
    };
    for (const Rule& rule : rules)
        if (rule.matches)
            return QString::fromUtf16(rule.key);
    return u"chatActOther"_qs;
}

QString toolSubjectOf(const Value& input)
{
    if (!input.isMap())
        return {};
    // In order of preference: a call with both "description" and "command" is described by its
    // description.
    static const char16_t* const kKeys[] = {
        u"description", u"question", u"prompt", u"query",  u"pattern", u"command",
        u"file_path",   u"path",     u"names",  u"name",   u"url",     u"collection",
        u"source",      u"selector", u"skill",  u"expert", u"id"};
    const ValueMap& map = *input.toMap();
    for (const char16_t* key : kKeys) {
        const QString keyText = QString::fromUtf16(key);
        const Value value = map.value(Value(keyText));
        // A missing key and an explicit null are treated alike, and a value whose text is blank
        // also passes the turn to the next key.
        if (value.isNull())
            continue;
        QString text;
        if (value.isList())
            text = shortListText(*value.toList());
        else
            text = (value.isString() ? value.toString() : valueToText(value)).trimmed();
        if (text.isEmpty())
            continue;
        // Paths are cut to the part after the last "/": "src/ui/panel.cpp" gives "panel.cpp".
        // Without a slash lastIndexOf returns -1, so mid(0) keeps the whole text.
        if (keyText == u"file_path" || keyText == u"path")
            text = text.mid(text.lastIndexOf(u'/') + 1);
        // The subject is shown on one line, so line feeds become spaces before the length is
        // measured.
        text.replace(u'\n', u' ');
        if (text.size() > kSubjectChars)
            text = text.left(kSubjectChars - 1) + u"…";
        return text;
    }
    return {};
}

ToolActivity toolActivityOf(const QString& name, const Value& input)
{
    return {toolActivityKeyOf(name), toolSubjectOf(input)};
}

QString chatActivityPhrase(const QString& key, const EditorLocalizations& texts)
{
    const QString phrase = texts.text(key);
    // A result that is empty or equals the key counts as no phrase.
    if (!phrase.isEmpty() && phrase != key)
        return phrase;
    // "chatAct" has seven characters, so "chatActRead" becomes "read". A key without that start is
    // lower-cased whole.
    return (key.startsWith(u"chatAct") ? key.mid(7) : key).toLower();
}

QString toolActivityText(const AgentToolUseBlock& call, const EditorLocalizations& texts)
{
    const ToolActivity activity = toolActivityOf(call.name, call.input);
    const QString phrase = chatActivityPhrase(activity.key, texts);
    return activity.subject.isEmpty() ? phrase : phrase + u": " + activity.subject;
}

QString toolShortWord(const QString& name)
{
    return firstWord(withoutQuorlPrefix(toolBaseName(name))).toLower();
}

ToolChipLook toolChipLookOf(const QString& name)
{
    const QString kind = toolKindOf(name);
    static const std::pair<const char16_t*, const char16_t*> kIcons[] = {
        {u"agent", u"smart_toy"},  {u"shot", u"photo_camera"}, {u"list", u"folder"},
        {u"read", u"description"}, {u"search", u"search"},     {u"write", u"note_add"},
        {u"edit", u"edit"},        {u"bash", u"terminal"},     {u"preview", u"visibility"},
        {u"open", u"tab"},         {u"check", u"rule"},        {u"todo", u"checklist"},
        {u"web", u"public"},       {u"schema", u"schema"}};
    // The table has an entry for each kind except "other", so the code below the loop handles just
    // the tools that toolKindOf could not place.
    for (const auto& [kindName, icon] : kIcons)
        if (kind == kindName)
            return {QString::fromUtf16(icon), kind};
    const QString n = toolBaseName(name).toLower();
    // "quorl_get_state" has kind "other" and gets the info icon with the word "get". This test
    // comes before the one for "set", so a name that holds both "state" and "set" also gets the
    // info icon.
    if (hasAny(n, {u"state", u"get"}))
        return {u"info"_qs, toolShortWord(name)};
    if (hasAny(n, {u"set", u"config", u"device"}))
        return {u"tune"_qs, toolShortWord(name)};
    return {u"build"_qs, toolShortWord(name)};
}

QString mcpServerPattern(const QString& name)
{
    if (!name.startsWith(u"mcp__"))
        return {};
    // The search starts at 5, past "mcp__", to find the "__" that ends the server name. For
    // "mcp__files__read" that is at 10, which gives "mcp__files__*". Without a second "__" there
    // is no server to name and the result is empty.
    const qsizetype at = name.indexOf(u"__", 5);
    if (at < 0)
        return {};
    return name.left(at) + u"__*";
}

bool toolCallActive(const AgentToolUseBlock& call)
{
    // A call in status awaitingUser does not count as active.
    return call.status == AgentToolStatus::running || call.status == AgentToolStatus::needsApproval;
}

bool toolCallFailed(const AgentToolUseBlock& call)
{
    // Either sign is enough: the call's own status, or a result marked as an error under another
    // status.
    return call.status == AgentToolStatus::error || (call.result && call.result->isError);
}

bool toolGroupSpent(bool answeredAfter, std::span<const AgentToolUseBlock> calls,
                    bool messageExpanded)
{
    if (messageExpanded || !answeredAfter)
        return false;
    // One active or failed call keeps the whole group in view. An empty group passes the loop and
    // counts as spent once it is answered.
    for (const AgentToolUseBlock& call : calls)
        if (toolCallActive(call) || toolCallFailed(call))
            return false;
    return true;
}

} // namespace quorl
