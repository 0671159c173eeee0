/*
 * Reads an expression's tokens from left to right and appends nodes to the list being collected,
 * one list per statement. An opening bracket or quote saves that list and starts a new one; the
 * closing token restores it and adds what was inside as a single node. Call frames, tied to a
 * bracket depth, gather the arguments of calls and the items of collection literals. Two-character
 * operators arise by replacing the last node when their second character arrives, and a word that
 * may name a call or an argument is held back until the next token decides.
 */
#include "element_parser/expressions/expression_token_mapper.h"

#include "base/number_text.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/markup_errors.h"
#include "element_parser/expressions/quorl_limits.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/expressions/text_escapes.h"
#include "element_parser/expressions/variable_scope.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorl {

namespace {

// Whether a word can name a function: a letter or "_" first, then letters, digits and "_".
bool isCallName(const QString& word)
{
    // Static, so the pattern is built once and not for each word.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(word).hasMatch();
}

bool isPunctuationToken(const QString& token)
{
    if (token.size() != 1)
        return false;
    switch (token[0].unicode()) {
    case u'(':
    case u')':
    case u'{':
    case u'}':
    case u'[':
    case u']':
    case u',':
    case u';':
    case u':':
    case u'?':
    case u'!':
    case u'=':
    case u'<':
    case u'>':
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'~':
    case u'%':
    case u'&':
    case u'|':
    case u'"':
        return true;
    default:
        return false;
    }
}

// ^[A-Za-z_][A-Za-z0-9_]*$
bool isParameterName(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        bool digit = c >= u'0' && c <= u'9';
        // A digit may stand anywhere but first: x1 passes, 1x does not. Letters outside ASCII are
        // refused.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// The kind is tested first because only a ValueNode may be cast this way. A string written in
// double quotes becomes a TemplateStringNode and does not count.
bool isTextValueNode(const AlgorithmNode* node)
{
    return node->kind() == NodeKind::ValueNode &&
           static_cast<const ValueNode*>(node)->value.isString();
}

// Where a word's member path may begin: after an operand, ".5" is a number, so the first
// segment must be a name; after a name (item.0), any segment may be a list position.
enum class FirstSegment { name, nameOrPosition };

// The member segments of a word such as ".name" or ".address.city" (items[0].name,
// first(list).title); nothing when the word is not one. Segments are names or list positions
// (rows[0].cells.2).
std::optional<QStringList> memberSegmentsOf(const QString& word, FirstSegment first)
{
    if (word.size() < 2 || word[0] != u'.')
        return std::nullopt;
    // Splitting keeps empty parts, so ".a..b" yields an empty segment, which the loop refuses.
    // ".cells.2" yields cells and 2.
    QStringList segments = word.mid(1).split(u'.');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString& segment = segments[i];
        // The test for an empty segment is needed because all_of is true for an empty range, which
        // would make "" a position.
        bool position = (i > 0 || first == FirstSegment::nameOrPosition) && !segment.isEmpty() &&
                        std::all_of(segment.begin(), segment.end(),
                                    [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!isParameterName(segment) && !position)
            return std::nullopt;
    }
    return segments;
}

Error nothingToClose()
{
    return Error(QString(markup_errors::kExpressionSyntax),
                 QStringLiteral("a closing bracket has nothing to close"));
}

} // namespace

// outerNesting is the depth at which the enclosing expression stood, so a callback body counts
// towards the same nesting limit as the code around it. The text mode starts as the context's own
// isTemplate flag says.
ExpressionTokenMapper::ExpressionTokenMapper(QuorlExpressionContext& context,
                                             const QuorlVariableScope& scope,
                                             ExpressionNodePool& nodes, std::int64_t outerNesting)
    : m_context(context)
    , m_scope(scope)
    , m_nodes(nodes)
    , m_builder(nodes)
    , m_outerNesting(outerNesting)
    , m_templateMode(context.isTemplate)
{}

Result<void> ExpressionTokenMapper::map()
{
    for (qsizetype i = 0; i < m_context.tokens.size(); ++i) {
        // mapToken answers with the last index it used, and the loop's ++i then moves past it. A
        // callback literal uses many tokens at once; the others use one.
        TRY_ASSIGN(lastConsumed, mapToken(i));
        i = lastConsumed;
    }
    // Lists still open (unclosed brackets) are dropped; the innermost one is the last statement.
    closeStatement();
    return {};
}

// The order of the tests matters: text comes first, then the held word and a waiting "!" are
// settled, and only then is the token itself read. Settling them later would place their nodes
// behind those of the new token.
Result<qsizetype> ExpressionTokenMapper::mapToken(qsizetype index)
{
    const QString& token = m_context.tokens[index];
    // In text mode only braces and double quotes keep their meaning; any other token becomes text,
    // even "+" or a known name.
    if (m_templateMode && token != u"{" && token != u"}" && token != u"\"") {
        add(m_nodes.make<ValueNode>(Value(quorlUnescapeValue(token))));
        return index;
    }
    // A held word waits only for "(" (a call) and ":" (an argument name or map key).
    if (m_pendingWord && token != u"(" && token != u":")
        flushPendingWord();
    // A prefix "!" compares with true: !x is true != x.
    if (m_last && m_last->kind() == NodeKind::NotOperatorNode && token != u"=") {
        // For !x the list goes from [!] to [true, !=], and x follows as the right operand. A "="
        // is exempt because mapEquals joins it with the "!" to make "!=".
        replaceLast(m_nodes.make<ValueNode>(Value(true)));
        addOperator(NodeKind::NotEqualityOperatorNode);
    }
    // Tried before the ordinary bracket, which would read (x) { ... } as two groups. With a held
    // word the bracket belongs to that word's call instead.
    if (token == u"(" && !m_pendingWord && !m_templateMode) {
        if (std::optional<CallbackLiteral> literal = matchCallbackLiteral(index)) {
            TRY(addCallbackLiteral(*literal));
            // Skips the body, whose tokens have already been handed to a context of their own.
            return literal->closingBrace;
        }
    }
    if (isPunctuationToken(token))
        TRY(mapPunctuation(token[0]));
    else
        TRY(mapWord(token));
    return index;
}

Result<void> ExpressionTokenMapper::mapPunctuation(QChar token)
{
    switch (token.unicode()) {
    case u';':
        closeStatement();
        return {};
    case u'?':
        if (m_last && m_last->kind() == NodeKind::ConditionalOperatorNode &&
            !static_cast<ConditionalOperatorNode*>(m_last)->colonAttached)
            replaceLast(m_nodes.makeOperator(NodeKind::NullCoalesceOperatorNode));
        else
            addOperator(NodeKind::ConditionalOperatorNode);
        return {};
    case u':':
        mapColon();
        return {};
    case u'!':
        addOperator(NodeKind::NotOperatorNode);
        return {};
    case u'=':
        mapEquals();
        return {};
    case u'|':
        if (m_last && m_last->kind() == NodeKind::BitwiseOrOperatorNode)
            replaceLast(m_nodes.makeOperator(NodeKind::LogicalOrOperatorNode));
        else
            addOperator(NodeKind::BitwiseOrOperatorNode);
        return {};
    case u'&':
        if (m_last && m_last->kind() == NodeKind::BitwiseAndOperatorNode)
            replaceLast(m_nodes.makeOperator(NodeKind::LogicalAndOperatorNode));
        else
            addOperator(NodeKind::BitwiseAndOperatorNode);
        return {};
    case u'<':
        addOperator(NodeKind::LessThanOperatorNode);
        return {};
    case u'>':
        addOperator(NodeKind::GreaterThanOperatorNode);
        return {};
    case u'"':
        return mapQuote();
    case u'(':
    case u'{':
        return openBracket(token);
    case u')':
    case u'}':
        return closeBracket(token);
    case u',':
        mapComma();
        return {};
    case u'[':
        return openSquareBracket();
    case u']':
        return closeSquareBracket();
    case u'+':
        mapPlusOrMinus(NodeKind::AddOperatorNode, NodeKind::IncrementValueNode);
        return {};
    case u'-':
        mapPlusOrMinus(NodeKind::SubOperatorNode, NodeKind::DecrementValueNode);
        return {};
    case u'*':
        addOperator(NodeKind::MultiplyOperatorNode);
        return {};
    case u'/':
        // "~" followed by "/" becomes "~/", the integer division.
        if (m_last && m_last->kind() == NodeKind::TildaOperatorNode)
            replaceLast(m_nodes.makeOperator(NodeKind::IntDivideOperatorNode));
        else
            addOperator(NodeKind::DivideOperatorNode);
        return {};
    case u'~':
        addOperator(NodeKind::TildaOperatorNode);
        return {};
    case u'%':
        addOperator(NodeKind::RemainderOperatorNode);
        return {};
    default:
        return {};
    }
}

// The first reading that fits wins: a member of the operand before it, a callback argument, an
// argument's members, a literal, and last a name to look up. An argument therefore hides a
// variable of the same name.
Result<void> ExpressionTokenMapper::mapWord(const QString& token)
{
    if (addMemberAccess(token))
        return {};
    QString word = token;
    // $name and name mean the same. A lone "$" is kept, since nothing would be left of it.
    if (word.size() > 1 && word.startsWith(u'$'))
        word.remove(0, 1);
    if (m_context.argumentNames.contains(word)) {
        add(m_nodes.make<ArgumentNode>(word));
        return {};
    }
    if (addArgumentMemberPath(word))
        return {};
    // A word that comes back as the same text is taken for a name; any other result is a literal
    // and goes into the tree as it is.
    Value literal = m_scope.parseStringValue(word);
    if (!literal.isString() || literal.toString() != word) {
        add(m_nodes.make<ValueNode>(std::move(literal)));
        return {};
    }
    // A name. The first word of an argument is held back until the next token shows whether it
    // names the argument (f(x: 1)); a function name waits for its "(".
    CallFrame* frame = frameAtThisDepth();
    // Holds only at the very start of an argument or item that has no key yet. In f(x: 1) the x is
    // held; in f(a + x) it is looked up at once, because the list already has nodes.
    bool mayNameAnArgument = frame && !frame->pendingKey && m_current.empty();
    if (mayNameAnArgument || QuorlExpressionContext::hasFunction(word)) {
        m_pendingWord = word;
        return {};
    }
    // An unknown word is held too, since a following "(" makes it a call. Otherwise
    // flushPendingWord adds it as text.
    if (!addResolved(word))
        m_pendingWord = word;
    return {};
}

// ---- Token cases

// A member read after an operand reads like a subscript by name: items[0].name is
// items[0]['name'], so evaluation, the script translation and the analyzer treat both alike.
bool ExpressionTokenMapper::addMemberAccess(const QString& token)
{
    // m_last can still point to a node outside the bracket just opened, so it must also be the end
    // of the current list. A subscript counts as an operand here, which lets rows[0].a.b go on
    // reading members.
    bool afterOperand = !m_current.empty() && m_last == m_current.back() &&
                        (m_last->isOperand() || m_last->kind() == NodeKind::SubscriptOperatorNode);
    if (!afterOperand)
        return false;
    std::optional<QStringList> segments =
        memberSegmentsOf(m_scope.getParseKeyOrValue(token), FirstSegment::name);
    if (!segments)
        return false;
    addMemberReads(*segments);
    return true;
}

// An argument's members (item.name inside (item) { ... }): the argument, then its member reads.
// The argument wins over a variable of the same name, as it does without a member path.
bool ExpressionTokenMapper::addArgumentMemberPath(const QString& word)
{
    // The search starts at 1, so a leading dot does not count as the end of a name. For item.name
    // the head is item and the rest is ".name".
    const qsizetype dot = word.indexOf(u'.', 1);
    if (dot < 0 || !m_context.argumentNames.contains(word.left(dot)))
        return false;
    std::optional<QStringList> segments =
        memberSegmentsOf(word.mid(dot), FirstSegment::nameOrPosition);
    if (!segments)
        return false;
    add(m_nodes.make<ArgumentNode>(word.left(dot)));
    addMemberReads(*segments);
    return true;
}

// Each segment becomes a subscript of what stands before it: item.tags.0 gives item, ['tags'],
// [0]. Segments that parse as integers become list positions, the others text keys.
void ExpressionTokenMapper::addMemberReads(const QStringList& segments)
{
    for (const QString& segment : segments) {
        std::optional<std::int64_t> position = parseInteger(segment);
        Value index = position ? Value(*position) : Value(segment);
        add(m_nodes.make<SubscriptOperatorNode>(m_nodes.make<ValueNode>(std::move(index))));
    }
}

// Tells the uses of ":" apart, from the most specific to the most general: an argument name or
// unquoted key, a quoted key, the mark of a map, and finally the second half of a conditional.
void ExpressionTokenMapper::mapColon()
{
    CallFrame* frame = frameAtThisDepth();
    // Once a key is set, a further ":" cannot set another. In f(k: a ? b : c) the first colon
    // names the argument and the second belongs to the "?".
    if (frame && !frame->pendingKey && m_pendingWord && m_current.empty()) {
        // A named argument or a map key.
        frame->pendingKey = *m_pendingWord;
        m_pendingWord.reset();
        // Without this, an operator at the start of the value could be joined with a node from
        // before the key.
        m_last = nullptr;
        return;
    }
    bool inCollection = frame && frame->isCollection && !frame->pendingKey && !m_pendingWord;
    // The text must be the only node so far. In [a ? 'b' : c] three nodes are waiting, so that
    // colon stays part of the conditional.
    if (inCollection && m_current.size() == 1 && isTextValueNode(m_current.front())) {
        // A quoted key: ['a': 1].
        frame->pendingKey = static_cast<ValueNode*>(m_current.front())->value.toString();
        m_current.clear();
        m_last = nullptr;
        return;
    }
    if (inCollection && m_current.empty()) {
        // [:] and [: ...] make a map.
        frame->isKeyed = true;
        return;
    }
    // The held word is the operand before the ":", so it has to enter the list first.
    flushPendingWord();
    addOperator(NodeKind::ColonConditionalOperatorNode);
}

void ExpressionTokenMapper::mapEquals()
{
    NodeKind combined;
    // With no last node, ValueNode leads to the default case, a plain assignment. The other cases
    // join "=" with the character before it into "==", "!=", "<=" or ">=".
    switch (m_last ? m_last->kind() : NodeKind::ValueNode) {
    case NodeKind::AssignmentOperatorNode:
        combined = NodeKind::EqualityOperatorNode;
        break;
    case NodeKind::NotOperatorNode:
        combined = NodeKind::NotEqualityOperatorNode;
        break;
    case NodeKind::LessThanOperatorNode:
        combined = NodeKind::LessThanOrEqualOperatorNode;
        break;
    case NodeKind::GreaterThanOperatorNode:
        combined = NodeKind::GreaterThanOrEqualOperatorNode;
        break;
    default:
        addOperator(NodeKind::AssignmentOperatorNode);
        return;
    }
    replaceLast(m_nodes.makeOperator(combined));
}

// A quote ends a string, stands for itself in text, or starts a string, depending on the mode.
// Braces inside a string turn text mode off, so in "a{"b"}c" the second quote opens an inner
// string and the third closes that one.
Result<void> ExpressionTokenMapper::mapQuote()
{
    if (m_openStrings > 0 && m_templateMode) {
        // The end of a string inside an expression.
        TRY_ASSIGN(inner, m_builder.build(std::exchange(m_current, NodeList())));
        TRY(restoreList());
        GroupNode* string = m_nodes.make<GroupNode>(NodeKind::TemplateStringNode, inner);
        if (inner)
            inner->parent = string;
        add(string);
        --m_openStrings;
        // Strings are opened only while text mode is off, so off is the mode to return to.
        m_templateMode = false;
        return {};
    }
    if (m_templateMode) {
        // A quote character in the text of a quoted parameter value.
        add(m_nodes.make<ValueNode>(Value(QStringLiteral("\""))));
        return {};
    }
    flushPendingWord();
    TRY(openList());
    ++m_openStrings;
    m_templateMode = true;
    return {};
}

// Decides between a named call, the invocation of an operand and a plain group. A name in the
// function table is taken as a call before any variable of that name is looked up.
Result<void> ExpressionTokenMapper::openBracket(QChar bracket)
{
    const bool paren = bracket == u'(';
    if (paren && m_pendingWord && !QuorlExpressionContext::hasFunction(*m_pendingWord)) {
        // A variable followed by "(" is invoked (below).
        if (AlgorithmNode* node = resolve(*m_pendingWord)) {
            // A variable is still held here when it starts an argument or item, as g does in
            // f(g(1)). Adding it makes it the last operand, which the callee test further down
            // then picks up.
            add(node);
            m_pendingWord.reset();
        }
    }
    // A name followed by "(" is a call, also of a function the table does not hold: evaluating it
    // reports the unknown function and gives null, where keeping the name as a word would show
    // the call's own text in the page.
    if (paren && m_pendingWord &&
        (QuorlExpressionContext::hasFunction(*m_pendingWord) || isCallName(*m_pendingWord))) {
        QString name = *m_pendingWord;
        m_pendingWord.reset();
        return openCallFrame(std::move(name), nullptr);
    }
    if (paren && !m_pendingWord && m_last && m_last->isOperand() && !m_current.empty() &&
        m_current.back() == m_last) {
        AlgorithmNode* callee = m_last;
        // The callee leaves the list because the InvokeNode will hold it; left in place, it would
        // appear twice.
        m_current.pop_back();
        return openCallFrame(QString(), callee);
    }
    // A plain group. The node before it stays `last`, so "=" after "<(" still combines.
    flushPendingWord();
    // Saved so that the matching close brings back the mode around the bracket, for example text
    // after the "}" of a template.
    m_savedTemplateModes.push_back(m_templateMode);
    AlgorithmNode* last = m_last;
    TRY(openList());
    // openList has just cleared m_last, so it is put back here.
    m_last = last;
    m_templateMode = false;
    return {};
}

Result<void> ExpressionTokenMapper::closeBracket(QChar bracket)
{
    if (bracket == u')') {
        if (CallFrame* frame = frameAtThisDepth()) {
            flushPendingWord();
            CallFrame closed = std::move(*frame);
            m_frames.pop_back();
            // Must come before restoreList, which overwrites m_current, where the last argument is
            // still waiting.
            commitArgument(closed);
            TRY(restoreList());
            TRY_ASSIGN(arguments, buildArguments(closed));
            restoreTemplateMode();
            // A frame has either a callee or a name: openBracket passes an empty name with a
            // callee and a null callee with a name.
            if (closed.callee)
                add(m_nodes.make<InvokeNode>(closed.callee, std::move(arguments)));
            else
                add(m_nodes.make<FunctionCallNode>(std::move(closed.name), std::move(arguments)));
            return {};
        }
    }
    // A closing bracket with no open list fails the whole mapping instead of being ignored.
    if (m_savedLists.empty())
        return tl::unexpected(nothingToClose());
    restoreTemplateMode();
    // The group keeps its nodes as a flat list; no tree is built for it at this point.
    NodeList inner = std::exchange(m_current, NodeList());
    TRY(restoreList());
    add(m_nodes.make<TempGroupNode>(std::move(inner)));
    return {};
}

void ExpressionTokenMapper::mapComma()
{
    // Outside a call or a collection literal a comma means nothing: a, b is a b.
    CallFrame* frame = frameAtThisDepth();
    if (!frame)
        return;
    // An empty argument is dropped and takes no position.
    commitArgument(*frame);
    m_last = nullptr;
}

Result<void> ExpressionTokenMapper::openSquareBracket()
{
    // Worked out before openList, which clears both m_last and m_current. items[0] is a subscript,
    // while a "[" at the start or after an operator, as in x = [1, 2], opens a literal.
    bool afterOperand = !m_current.empty() && m_last == m_current.back() &&
                        (m_last->isOperand() || m_last->kind() == NodeKind::SubscriptOperatorNode);
    TRY(openList());
    if (afterOperand)
        return {}; // a subscript: its index is collected as a plain list
    CallFrame literal;
    literal.isCollection = true;
    // Read after openList, so it is the depth inside the bracket, the one frameAtThisDepth
    // compares with.
    literal.depth = std::size_t(m_savedLists.size());
    m_frames.push_back(std::move(literal));
    return {};
}

Result<void> ExpressionTokenMapper::closeSquareBracket()
{
    CallFrame* frame = frameAtThisDepth();
    // A subscript opened no frame of its own, so a frame found at this depth belongs to a literal.
    if (frame && frame->isCollection) {
        flushPendingWord();
        CallFrame closed = std::move(*frame);
        m_frames.pop_back();
        commitArgument(closed);
        TRY(restoreList());
        TRY_ASSIGN(literal, buildCollectionLiteral(closed));
        add(literal);
        return {};
    }
    if (m_savedLists.empty())
        return tl::unexpected(nothingToClose());
    // The index becomes a tree at once. The target stays in the outer list in front of the new
    // node and is not linked here.
    TRY_ASSIGN(index, m_builder.build(std::exchange(m_current, NodeList())));
    TRY(restoreList());
    add(m_nodes.make<SubscriptOperatorNode>(index));
    return {};
}

void ExpressionTokenMapper::mapPlusOrMinus(NodeKind operatorKind, NodeKind stepKind)
{
    // x++ and x-- (postfix only): the second sign after a variable and its first sign.
    std::size_t size = m_current.size();
    // For x++ the list is [x, +] when the second sign arrives. Only a VariableNode qualifies, so
    // after a literal or a callback argument the second sign is one more operator.
    if (m_last && m_last->kind() == operatorKind && size >= 2 && m_current.back() == m_last &&
        m_current[size - 2]->kind() == NodeKind::VariableNode) {
        auto variable = static_cast<VariableNode*>(m_current[size - 2])->variable;
        // Removes x and its first sign together, and one step node holding the same variable takes
        // their place.
        m_current.resize(size - 2);
        add(m_nodes.make<VariableNode>(stepKind, std::move(variable)));
        return;
    }
    addOperator(operatorKind);
}

// Looks ahead for "(" names ")" "{" body "}" and changes nothing, so when the shape does not fit
// the bracket can still be read the ordinary way.
std::optional<ExpressionTokenMapper::CallbackLiteral>
ExpressionTokenMapper::matchCallbackLiteral(qsizetype open) const
{
    const QStringList& tokens = m_context.tokens;
    CallbackLiteral literal;
    qsizetype i = open + 1;
    for (; i < tokens.size() && tokens[i] != u")"; ++i) {
        QString parameter = tokens[i].trimmed();
        if (tokens[i] == u"," || parameter.isEmpty())
            continue;
        // Anything but a plain name rules a callback out: (a + b) stops at the "+".
        if (!isParameterName(parameter))
            return std::nullopt;
        literal.parameterNames.append(parameter);
    }
    // Covers a missing ")" as well, because i has then run to the end of the tokens.
    if (i + 1 >= tokens.size() || tokens[i + 1] != u"{")
        return std::nullopt;
    const qsizetype bodyStart = i + 2;
    int depth = 1;
    // Counts braces so that blocks inside the body do not end it. For ( x ) { x } with `open` at
    // 0, the body starts at 4, the closing brace is 5 and the body is the single token x. A body
    // without its closing brace is no callback.
    for (qsizetype j = bodyStart; j < tokens.size(); ++j) {
        if (tokens[j] == u"{") {
            ++depth;
        } else if (tokens[j] == u"}" && --depth == 0) {
            literal.body = tokens.mid(bodyStart, j - bodyStart);
            literal.closingBrace = j;
            return literal;
        }
    }
    return std::nullopt;
}

Result<void> ExpressionTokenMapper::addCallbackLiteral(const CallbackLiteral& literal)
{
    // The names around the literal are passed on too, so an inner callback can read the arguments
    // of the outer one.
    QStringList names = m_context.argumentNames + literal.parameterNames;
    auto body =
        std::make_shared<QuorlExpressionContext>(names, true, false, literal.parameterNames);
    body->tokens = literal.body;
    body->argumentScope = m_context.argumentScope;
    // A weak link: the parent is given the body further down, and a strong link back would keep
    // both alive for good.
    body->parentContext = m_context.weak_from_this();
    body->sourcePath = m_context.sourcePath;
    body->sourceOffset = m_context.sourceOffset;
    body->setOwner(m_context.owner());
    // One level deeper than here, so callbacks within callbacks count towards the nesting limit
    // instead of starting again at zero.
    TRY_ASSIGN(prepared, body->prepareAt(m_scope, nesting() + 1));
    // Attached only once preparing has succeeded; a failure leaves the outer expression without a
    // half-made body.
    m_context.addNestedContext(std::move(body));
    add(m_nodes.make<ValueNode>(std::move(prepared)));
    return {};
}

// ---- Lists and frames

void ExpressionTokenMapper::add(AlgorithmNode* node)
{
    // A list grows from nothing to a few nodes: room for them at once, not at 1, 2 and 4.
    if (m_current.capacity() == 0)
        m_current.reserve(8);
    m_current.push_back(node);
    m_last = node;
}

void ExpressionTokenMapper::addOperator(NodeKind kind)
{
    add(m_nodes.makeOperator(kind));
}

void ExpressionTokenMapper::replaceLast(AlgorithmNode* replacement)
{
    // m_last may belong to the list outside the bracket just opened. The replacement is then added
    // to the inner list and the outer node stays. A replaced node is not destroyed here; it stays
    // in the pool until that is cleared.
    if (!m_current.empty() && m_current.back() == m_last) {
        m_current.back() = replacement;
        m_last = replacement;
        return;
    }
    add(replacement);
}

Result<void> ExpressionTokenMapper::openList()
{
    // Checked before anything is saved, so the number of open lists plus the outer nesting cannot
    // exceed the limit.
    if (nesting() >= kMaxExpressionNesting) {
        return fail(QString(markup_errors::kExpressionTooDeep),
                    QStringLiteral("the expression nests deeper than %1 levels")
                        .arg(kMaxExpressionNesting));
    }
    m_savedLists.push_back(std::exchange(m_current, NodeList()));
    m_last = nullptr;
    return {};
}

Result<void> ExpressionTokenMapper::restoreList()
{
    if (m_savedLists.empty())
        return tl::unexpected(nothingToClose());
    // Replaces whatever is in m_current, so callers take the inner nodes out first. m_last is left
    // alone; the callers add a node right afterwards, which sets it.
    m_current = std::move(m_savedLists.back());
    m_savedLists.pop_back();
    return {};
}

void ExpressionTokenMapper::restoreTemplateMode()
{
    // With nothing saved, the mode the expression started in applies.
    if (m_savedTemplateModes.empty()) {
        m_templateMode = m_context.isTemplate;
        return;
    }
    m_templateMode = m_savedTemplateModes.back();
    m_savedTemplateModes.pop_back();
}

Result<void> ExpressionTokenMapper::openCallFrame(QString name, AlgorithmNode* callee)
{
    m_savedTemplateModes.push_back(m_templateMode);
    TRY(openList());
    // Arguments are read as code; the mode saved above returns when the call closes.
    m_templateMode = false;
    CallFrame frame;
    frame.name = std::move(name);
    frame.callee = callee;
    frame.depth = std::size_t(m_savedLists.size());
    m_frames.push_back(std::move(frame));
    return {};
}

ExpressionTokenMapper::CallFrame* ExpressionTokenMapper::frameAtThisDepth()
{
    // The newest frame counts only while no further bracket is open inside it. In f((a, b)) the
    // comma stands one level deeper than the frame and so does not separate arguments. The pointer
    // is good only until m_frames changes.
    if (m_frames.empty() || m_frames.back().depth != std::size_t(m_savedLists.size()))
        return nullptr;
    return &m_frames.back();
}

void ExpressionTokenMapper::commitArgument(CallFrame& frame)
{
    // Takes the nodes and the key together and leaves both empty, ready for the next argument. A
    // key without a value, as in f(x:), is dropped with it.
    NodeList argument = std::exchange(m_current, NodeList());
    std::optional<QString> key = std::exchange(frame.pendingKey, std::nullopt);
    if (argument.empty())
        return;
    if (!key) {
        frame.positional.push_back(std::move(argument));
        return;
    }
    // In f(a: 1, b: 2, a: 3) the result is a: 3, b: 2.
    for (auto& entry : frame.named) {
        if (entry.first == *key) {
            entry.second = std::move(argument); // a repeated name keeps its first place
            return;
        }
    }
    frame.named.emplace_back(*key, std::move(argument));
}

// Builds one tree per argument and leaves out lists that give none, so the result holds no null
// links.
Result<CallArguments> ExpressionTokenMapper::buildArguments(CallFrame& frame)
{
    CallArguments arguments;
    for (NodeList& list : frame.positional) {
        TRY_ASSIGN(tree, m_builder.build(std::move(list)));
        if (tree)
            arguments.positional.push_back(tree);
    }
    for (auto& entry : frame.named) {
        TRY_ASSIGN(tree, m_builder.build(std::move(entry.second)));
        if (tree)
            arguments.named.emplace_back(entry.first, tree);
    }
    return arguments;
}

Result<AlgorithmNode*> ExpressionTokenMapper::buildCollectionLiteral(CallFrame& frame)
{
    TRY_ASSIGN(arguments, buildArguments(frame));
    // [] has neither keys nor the keyed mark and is a list, while [:] carries the mark and is an
    // empty map.
    if (arguments.named.empty() && !frame.isKeyed)
        return m_nodes.make<ListLiteralNode>(std::move(arguments.positional));
    // [1, 'a': 2] becomes a map with a alone, and the host hears about the lost 1.
    if (!arguments.positional.empty()) {
        m_context.reportDegrade(QStringLiteral(
            "collection literal mixes keyed and unkeyed items — the unkeyed ones are dropped"));
    }
    std::vector<MapLiteralNode::Entry> entries;
    for (const auto& entry : arguments.named)
        entries.emplace_back(m_nodes.make<ValueNode>(Value(entry.first)), entry.second);
    return m_nodes.make<MapLiteralNode>(std::move(entries));
}

void ExpressionTokenMapper::closeStatement()
{
    flushPendingWord();
    // Empty statements, as between the two signs of ";;", leave no entry.
    if (!m_current.empty())
        m_statements.push_back(std::exchange(m_current, NodeList()));
    m_last = nullptr;
}

std::int64_t ExpressionTokenMapper::nesting() const
{
    // A callback body mapped at outer level 3 with two lists open is at level 5.
    return m_outerNesting + std::int64_t(m_savedLists.size());
}

// ---- Words

AlgorithmNode* ExpressionTokenMapper::resolve(const QString& word)
{
    // Answers null only for an unknown name, which callers may then try as a call or show as text.
    const QString key = m_scope.getParseKeyOrValue(word);
    Value value = m_scope.getVariableValue(key);
    if (std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(value)) {
        // The variable is recorded on the context and its node keeps the variable itself, not its
        // present value.
        m_context.addSubscription(variable);
        return m_nodes.make<VariableNode>(std::move(variable));
    }
    if (auto expression = value.hostAs<QuorlExpressionContext>()) {
        // An expression cannot read itself (it would hold itself and never end).
        if (expression.get() == &m_context)
            return m_nodes.make<ValueNode>(Value());
        m_context.addNestedContext(expression);
        return m_nodes.make<NestedExpressionNode>(std::move(expression));
    }
    // A null value can mean a known name that holds null or no such name; hasVariable tells them
    // apart. The first becomes a null literal, the second a null pointer.
    if (value.isNull())
        return m_scope.hasVariable(key) ? m_nodes.make<ValueNode>(Value()) : nullptr;
    // A constant parameter is folded into the tree and never listened to.
    return m_nodes.make<ValueNode>(std::move(value));
}

void ExpressionTokenMapper::flushPendingWord()
{
    if (!m_pendingWord)
        return;
    QString word = std::move(*m_pendingWord);
    // Cleared before the word is added, so it cannot be added a second time.
    m_pendingWord.reset();
    // An unknown word stands for its own text.
    if (!addResolved(word))
        add(m_nodes.make<ValueNode>(Value(word)));
}

bool ExpressionTokenMapper::addResolved(const QString& word)
{
    if (AlgorithmNode* node = resolve(word)) {
        add(node);
        return true;
    }
    // The members of another expression (first.name, where first is {items[0]}): the lookup
    // walks only values and variables, so the expression is read and its members after it.
    const qsizetype dot = word.indexOf(u'.', 1);
    // With no dot there is no member path to try. For first.name the head is first and the rest is
    // ".name".
    if (dot < 0)
        return false;
    std::optional<QStringList> segments =
        memberSegmentsOf(word.mid(dot), FirstSegment::nameOrPosition);
    if (!segments)
        return false;
    const QString head = m_scope.getParseKeyOrValue(word.left(dot));
    auto expression = m_scope.getVariableValue(head).hostAs<QuorlExpressionContext>();
    // The expression's own name is refused here as in resolve, since it would end up holding
    // itself.
    if (!expression || expression.get() == &m_context)
        return false;
    // Done while the pointer is still held; the node made next takes it over.
    m_context.addNestedContext(expression);
    add(m_nodes.make<NestedExpressionNode>(std::move(expression)));
    addMemberReads(*segments);
    return true;
}

} // namespace quorl
