/*
 * Turns a diagnostic's message back into data: the misspelled word is read from the quoted parts,
 * the candidates come from the vocabulary or from the allowed list inside the message, and the
 * nearest ones become action titles. getActions drives this through suggestionSource, which picks
 * by diagnostic code what to read. The wording of messages is therefore an input here: changing
 * the quotes, their order or the list marker changes or ends the suggestions.
 */
#include "analyzer/actions/code_action_provider.h"

#include "analyzer/closest_names.h"
#include "base/value.h"
#include "base/value_map.h"
#include "diagnostics/diagnostic.h"
#include "vocabulary/builder_metadata.h"
#include "vocabulary/builder_registry.h"

#include <QRegularExpression>

namespace quorl {

namespace {

const QRegularExpression& quotedPattern()
{
    static const QRegularExpression pattern(QStringLiteral("'([^']*)'"));
    return pattern;
}

// The message's allowed list as written: the text after the first "Allowed: ", split at ", "
// with empty items kept.
std::optional<QStringList> allowedListAsWritten(const QString& message)
{
    static const QString marker = QStringLiteral("Allowed: ");
    const qsizetype at = message.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    // The list is taken to run to the end of the message: "Allowed: a, b" gives "a" and "b", and
    // any text behind it would join the last item.
    return message.mid(at + marker.size()).split(QStringLiteral(", "));
}

QStringList namedParameterNames(const BuilderMetadata& builder)
{
    QStringList names;
    for (const ParamDescriptor& param : builder.params) {
        if (!param.isPositional)
            names.append(param.name);
    }
    return names;
}

// The query and the candidates the code suggests from, or none.
std::optional<std::pair<QString, QStringList>> suggestionSource(const Diagnostic& diagnostic,
                                                                const BuilderRegistry* registry)
{
    const QString& code = diagnostic.code;
    const QString& message = diagnostic.message;
    if (code == u"unknown_element") {
        const std::optional<QString> name = quotedText(message, 0);
        if (!name)
            return std::nullopt;
        return std::pair(*name, registry ? registry->builderNames() : QStringList());
    }
    if (code == u"unknown_param") {
        // The order of the quotes matters: in "'colr' on 'Text'" the first is the parameter to
        // correct and the second the element whose parameters are the candidates.
        const std::optional<QString> param = quotedText(message, 0);
        const std::optional<QString> element = quotedText(message, 1);
        if (!param || !element || !registry)
            return std::nullopt;
        const BuilderMetadata* builder = registry->getBuilder(*element);
        if (!builder)
            return std::nullopt;
        return std::pair(*param, namedParameterNames(*builder));
    }
    if (code == u"invalid_param_value" || code == u"invalid_variant_value") {
        const std::optional<QString> value = quotedText(message, 0);
        std::optional<QStringList> allowed = allowedListAsWritten(message);
        if (!value || !allowed)
            return std::nullopt;
        return std::pair(*value, std::move(*allowed));
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> quotedText(const QString& message, int k)
{
    if (k < 0)
        return std::nullopt;
    // Matches do not overlap, so in "'a' of 'b'" index 1 is "b" and not the " of " between the
    // quotes. An empty pair of quotes counts as a match too.
    QRegularExpressionMatchIterator matches = quotedPattern().globalMatch(message);
    for (int index = 0; matches.hasNext(); ++index) {
        const QRegularExpressionMatch match = matches.next();
        if (index == k)
            return match.captured(1);
    }
    return std::nullopt;
}

Value CodeAction::toJson() const
{
    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("title"), Value(title));
    map->insert(QStringLiteral("edits"), Value(std::make_shared<ValueList>(edits)));
    return Value(std::move(map));
}

CodeActionProvider::CodeActionProvider(std::shared_ptr<const BuilderRegistry> registry)
    : m_registry(std::move(registry))
{}

std::vector<CodeAction> CodeActionProvider::getActions(const Diagnostic& diagnostic) const
{
    // A null registry is tolerated: the allowed-value codes still give suggestions, as their
    // candidates come from the message.
    const std::optional<std::pair<QString, QStringList>> source =
        suggestionSource(diagnostic, m_registry.get());
    if (!source)
        return {};
    std::vector<CodeAction> actions;
    for (const QString& name : closestNames(source->first, source->second, 3, 3))
        actions.push_back(
            CodeAction{QStringLiteral("Did you mean '") + name + QStringLiteral("'?"), {}});
    return actions;
}

} // namespace quorl
