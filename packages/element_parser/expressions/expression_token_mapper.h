#pragma once

// Maps the tokens of one expression to node lists, one per statement, in a single pass with
// explicit stacks: brackets open lists (groups, call arguments, collection literals, subscripts,
// interpolated strings), words resolve against the scope's variables, and multi-character
// operators ("==", "<=", "&&", "??", "~/", "x++") are combined from their one-character tokens.
// Call arguments, strings, subscripts and collection literals are built into trees as their
// brackets close; callback literals "(a, b) { ... }" become nested expressions prepared on the
// spot.
//
// One mapper serves one prepare of one expression and fills its subscriptions and nested
// contexts.

#include "base/result.h"
#include "element_parser/expressions/expression_nodes.h"
#include "element_parser/expressions/expression_tree_builder.h"

#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

class QuorlExpressionContext;
class QuorlVariableScope;

class ExpressionTokenMapper {
public:
    ExpressionTokenMapper(QuorlExpressionContext& context, const QuorlVariableScope& scope,
                          ExpressionNodePool& nodes, std::int64_t outerNesting);

    // Reads the node lists of the statements, in order (empty ones left out), for statements().
    // Fails on a closing bracket with nothing open, on brackets nested too deeply, and when a
    // bracket's content cannot be built into a tree.
    [[nodiscard]] Result<void> map();
    // The statements map() read; most expressions are one statement.
    using Statements = QVarLengthArray<NodeList, 2>;
    Statements& statements() { return m_statements; }

private:
    // A call, an invocation or a collection literal whose arguments are being collected.
    struct CallFrame {
        QString name; // empty for invocations and collection literals
        std::size_t depth = 0;
        AlgorithmNode* callee = nullptr;
        bool isCollection = false;
        bool isKeyed = false; // a lone ":" made the literal a map
        std::vector<NodeList> positional;
        std::vector<std::pair<QString, NodeList>> named;
        std::optional<QString> pendingKey;
    };
    struct CallbackLiteral {
        QStringList parameterNames;
        QStringList body;
        qsizetype closingBrace = 0;
    };

    // Maps the token at `index`; returns the index of the last token it consumed.
    [[nodiscard]] Result<qsizetype> mapToken(qsizetype index);
    [[nodiscard]] Result<void> mapPunctuation(QChar token);
    [[nodiscard]] Result<void> mapWord(const QString& token);

    // ---- Token cases
    // Adds ".name.other" after an operand as subscripts by name; false when the token is no
    // member read there.
    [[nodiscard]] bool addMemberAccess(const QString& token);
    // Adds "item.name" as the argument item and its member reads; false when the word does not
    // start with an argument's name.
    [[nodiscard]] bool addArgumentMemberPath(const QString& word);
    // Adds one subscript by name (or by position, for a number) per segment.
    void addMemberReads(const QStringList& segments);
    void mapColon();
    void mapEquals();
    [[nodiscard]] Result<void> mapQuote();
    [[nodiscard]] Result<void> openBracket(QChar bracket);
    [[nodiscard]] Result<void> closeBracket(QChar bracket);
    void mapComma();
    [[nodiscard]] Result<void> openSquareBracket();
    [[nodiscard]] Result<void> closeSquareBracket();
    void mapPlusOrMinus(NodeKind operatorKind, NodeKind stepKind);
    [[nodiscard]] std::optional<CallbackLiteral> matchCallbackLiteral(qsizetype open) const;
    [[nodiscard]] Result<void> addCallbackLiteral(const CallbackLiteral& literal);

    // ---- Lists and frames
    void add(AlgorithmNode* node);
    void addOperator(NodeKind kind);
    // Replaces the node added last by `replacement` (or adds it when the last node is no longer
    // at the end of the current list).
    void replaceLast(AlgorithmNode* replacement);
    [[nodiscard]] Result<void> openList();
    [[nodiscard]] Result<void> restoreList();
    void restoreTemplateMode();
    [[nodiscard]] Result<void> openCallFrame(QString name, AlgorithmNode* callee);
    CallFrame* frameAtThisDepth();
    void commitArgument(CallFrame& frame);
    [[nodiscard]] Result<CallArguments> buildArguments(CallFrame& frame);
    [[nodiscard]] Result<AlgorithmNode*> buildCollectionLiteral(CallFrame& frame);
    void closeStatement();
    std::int64_t nesting() const;

    // ---- Words
    // The node a name stands for: a variable, a nested expression or a constant; nothing when the
    // scope knows no such name.
    AlgorithmNode* resolve(const QString& word);
    // Adds what the word stands for (resolve), or for a member path whose head names another
    // expression, that expression and its member reads. False when the scope knows no such name.
    [[nodiscard]] bool addResolved(const QString& word);
    void flushPendingWord();

    QuorlExpressionContext& m_context;
    const QuorlVariableScope& m_scope;
    ExpressionNodePool& m_nodes;
    ExpressionTreeBuilder m_builder;
    const std::int64_t m_outerNesting;

    Statements m_statements;
    NodeList m_current;
    AlgorithmNode* m_last = nullptr;
    std::optional<QString> m_pendingWord;
    // The lists of the brackets open around the current one; expressions nest a few deep.
    QVarLengthArray<NodeList, 4> m_savedLists;
    std::vector<CallFrame> m_frames;
    std::vector<bool> m_savedTemplateModes;
    bool m_templateMode = false;
    int m_openStrings = 0;
};

} // namespace quorl
