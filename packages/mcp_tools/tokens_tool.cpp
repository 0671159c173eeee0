/*
 * Renders the answer of the editor's tokens handler as Markdown, with a section of theme tokens
 * followed by one of string keys. The call awaits the handler, passes what it gave to replyText,
 * and wraps the text as a plain result. A part that is not a map is left out; a missing handler, a
 * missing answer or an answer with neither part all lead to the same "No design catalog" text.
 */
#include "mcp_tools/tokens_tool.h"

#include "base/value_map.h"
#include "base/value_text.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

namespace quorl {

namespace {

const QString& noCatalogText()
{
    static const QString text =
        u"No design catalog — open a project to expose its $theme tokens and $strings keys."_qs;
    return text;
}

QString textOf(const Value& value)
{
    return value.isString() ? value.toString() : valueToText(value);
}

QStringList textsOf(const Value& list)
{
    QStringList texts;
    if (!list.isList())
        return texts;
    for (const Value& item : *list.toList())
        texts.append(textOf(item));
    return texts;
}

QString themeMd(const Value& theme)
{
    QString heading = u"Theme tokens"_qs;
    // A null mode counts like an absent one. The list of modes is read only inside this branch, so
    // without a mode the heading stays bare even when modes are given.
    if (tool_args::hasField(theme, u"mode") && !tool_args::field(theme, u"mode").isNull()) {
        heading += u" (mode: " + tool_args::fieldText(theme, u"mode");
        const Value modes = tool_args::field(theme, u"modes");
        if (!modes.isNull())
            heading += u"; modes: " + textsOf(modes).join(u", ");
        heading += u')';
    }
    const Value tokens = tool_args::field(theme, u"tokens");
    const Value provenance = tool_args::field(theme, u"provenance");
    QStringList items;
    if (tokens.isMap()) {
        for (const auto& [key, value] : *tokens.toMap()) {
            QString item = mdCodeSpan(textOf(key)) + u' ' + mdCodeSpan(textOf(value));
            if (provenance.isMap()) {
                // The origin is looked up under the token's own key; a token with no origin, or a
                // null one, is still listed, just without the suffix. An origin of "kit" ends the
                // item in " — kit".
                const Value* origin = provenance.toMap()->find(key);
                if (origin && !origin->isNull())
                    item += u" — " + textOf(*origin);
            }
            items.append(item);
        }
    } else if (tokens.isList()) {
        for (const QString& name : textsOf(tokens))
            items.append(mdCodeSpan(name));
    }
    QString footer;
    // Depends on the provenance map alone, so the legend also follows a plain list of names.
    if (provenance.isMap() && provenance.toMap()->size() > 0) {
        footer = u"\n\n_source: `project` overrides win (edit `data/theme/<mode>.json`); `kit` = "
                 u"the baseline an applied kit contributed (override it in the project — never "
                 u"hand-edit `data/theme/brandkit/*`); `base` = editor default._"_qs;
    }
    return mdH(heading) + u'\n' + mdBullets(items) + footer;
}

QString stringsMd(const Value& strings)
{
    QString heading = u"Strings"_qs;
    if (tool_args::hasField(strings, u"locale") && !tool_args::field(strings, u"locale").isNull())
        heading += u" (locale: " + tool_args::fieldText(strings, u"locale") + u')';
    const Value keys = tool_args::field(strings, u"keys");
    QStringList items;
    if (keys.isList()) {
        for (const QString& key : textsOf(keys))
            items.append(mdCodeSpan(key));
    } else if (keys.isMap()) {
        for (const auto& [key, text] : *keys.toMap())
            items.append(mdCodeSpan(textOf(key)) + u" — " + textOf(text));
    }
    return mdH(heading) + u'\n' + mdBullets(items);
}

} // namespace

QString TokensTool::replyText(const std::optional<Value>& answer)
{
    if (!answer || !answer->isMap())
        return noCatalogText();
    const Value theme = tool_args::field(*answer, u"theme");
    const Value strings = tool_args::field(*answer, u"strings");
    // One map is enough to go on: an answer with strings but no theme yields the strings section
    // alone.
    if (!theme.isMap() && !strings.isMap())
        return noCatalogText();
    QStringList sections;
    if (theme.isMap())
        sections.append(themeMd(theme));
    if (strings.isMap())
        sections.append(stringsMd(strings));
    return mdSections(sections);
}

Task<Value> TokensTool::call(ToolQueryHandler tokensHandler)
{
    // An empty slot has to be caught before the handler is invoked below.
    if (!tokensHandler)
        co_return mdResult(noCatalogText());
    auto asking = tokensHandler();
    const std::optional<Value> answer = co_await std::move(asking);
    co_return mdResult(replyText(answer));
}

} // namespace quorl
