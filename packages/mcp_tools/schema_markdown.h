#pragma once

// The element vocabulary as the schema tool writes it: a parameter as one line with its type,
// default, allowed values, how to write a list and the first line of its documentation; the
// collapsed form that names the nested fields instead of opening them; the open form with every
// variant and nested field below; child-slot labels; and the value types (the nested object
// shapes of parameters), found by name through a small alias table.
//
// Stateless besides the vocabulary it reads; any thread that may read the vocabulary.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

class BuilderRegistry;
struct ChildMacroDescriptor;
struct ContentBlock;
struct ParamDescriptor;
struct ValueTypeMetadata;

struct SchemaMarkdown {
    // The parameter's line at `depth` (two spaces a level), and in the open form its variants
    // and nested fields below it.
    [[nodiscard]] static QString paramMd(const ParamDescriptor& param, int depth = 0,
                                         bool open = true);
    // The closed line, and for a parameter with nesting "  fields: …" and the expand hint.
    [[nodiscard]] static QString compactParamMd(const ParamDescriptor& param,
                                                const QString& expandHint);
    // The entries of a value type's "Fields" list.
    [[nodiscard]] static QStringList fieldsMd(const ParamDescriptor& descriptor);
    // The nested fields' names, then each variant's parameters' names, repeats kept.
    [[nodiscard]] static QStringList nestedFieldNames(const ParamDescriptor& param);
    [[nodiscard]] static bool hasNesting(const ParamDescriptor& param);
    [[nodiscard]] static std::optional<QString> firstDoc(const ParamDescriptor& param);
    // A default a reader can write as it stands, else none.
    [[nodiscard]] static std::optional<QString> cleanDefault(const std::optional<QString>& text);
    [[nodiscard]] static QString childMacroLabel(const ChildMacroDescriptor& slot);
    // Whether one of the doc paragraphs, lower-cased, holds the (lower-cased) text.
    [[nodiscard]] static bool docContains(const std::vector<ContentBlock>& content,
                                          const QString& lowered);
    // An example: its title in underscores when it has one, then the fenced markup.
    [[nodiscard]] static QString exampleMd(const ContentBlock& block);
};

class ValueTypeSchema {
public:
    explicit ValueTypeSchema(const BuilderRegistry& registry)
        : m_registry(registry)
    {}

    [[nodiscard]] QStringList allNames() const;
    [[nodiscard]] bool has(const QString& name) const { return resolve(name) != nullptr; }
    [[nodiscard]] QString compactLine(const QString& name) const;
    [[nodiscard]] QString fullMd(const QString& name) const;
    // The names of the value types the (lower-cased) query matches, sorted.
    [[nodiscard]] QStringList search(const QString& query) const;

    // Exact name, exact alias, name ignoring case, alias ignoring case; null when none.
    [[nodiscard]] const ValueTypeMetadata* resolve(const QString& name) const;

private:
    const BuilderRegistry& m_registry;
};

} // namespace quorl
