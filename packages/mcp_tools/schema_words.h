#pragma once

// The expression side of the schema tool's vocabulary, as Markdown: the query words and ranking
// its searches share, the named functions of the engine's function table with their call
// signatures and documentation, the built-in namespaces and their methods, and the operators.
//
// Stateless; the engine thread (the function table is the current engine's). The first
// FunctionSchema call registers the function library when the table does not hold it yet.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorl {

// The query lower-cased and split at every character other than a-z, 0-9, а-я, ё, "*", "@",
// "_" and "."; the pieces of at least two characters that are not stop words, in order.
[[nodiscard]] QStringList schemaQueryWords(const QString& query);

// A candidate's documentation text, or none.
using SchemaDocLookup = std::function<std::optional<QString>(const QString& candidate)>;

// The candidates the query selects, best first: a word equal to the candidate (or to its part
// after a ".") scores 100, a whole word of the candidate 10, a whole word of its documentation 1.
// When nothing scores, the candidates that contain the whole trimmed query, in their order.
[[nodiscard]] QStringList rankBySchemaWords(const QStringList& candidates, const QString& query,
                                            const SchemaDocLookup& documentation);

// The words that are never query words.
[[nodiscard]] bool isSchemaStopWord(const QString& word);

struct FunctionSchema {
    // Sorted by code unit.
    [[nodiscard]] static QStringList allNames();
    [[nodiscard]] static bool has(const QString& name);
    // "max(value, …)"; the bare name for a function that is not registered.
    [[nodiscard]] static QString signatureLine(const QString& name);
    [[nodiscard]] static QString compactLine(const QString& name);
    [[nodiscard]] static QString fullMd(const QString& name);
    [[nodiscard]] static QStringList search(const QString& query);
};

struct NamespaceSchema {
    [[nodiscard]] static bool has(const QString& name);
    [[nodiscard]] static QString fullMd(const QString& name);
    [[nodiscard]] static QString namespaceMd(const QString& namespaceName);
    // For "namespace.member" where the namespace has no such member: the text and the methods.
    [[nodiscard]] static std::optional<QString> unknownMemberMd(const QString& name);
    [[nodiscard]] static QString methodBullets(const QString& namespaceName);
    [[nodiscard]] static QString compactLine(const QString& name);
    [[nodiscard]] static QStringList search(const QString& query);
};

struct OperatorSchema {
    // One bullet text per operator row the query hits.
    [[nodiscard]] static QStringList search(const QString& query);
    // Whether the query names an operator by one of its strong words.
    [[nodiscard]] static bool asked(const QString& query);
};

// The first line of a help text, trimmed, cut after its first ". ", ending with a period.
[[nodiscard]] QString firstSentence(const QString& help);

} // namespace quorl
