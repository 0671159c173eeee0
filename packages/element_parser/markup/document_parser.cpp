#include "element_parser/markup/document_parser.h"

#include "base/checks.h"
#include "base/text_pool.h"
#include "base/value_map.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/quorl_limits.h"
#include "element_parser/expressions/text_escapes.h"
#include "element_parser/markup/child_lines_ahead.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/literal_values.h"
#include "element_parser/markup/macro_expansion.h"
#include "element_parser/markup/parse_observer.h"
#include "element_parser/markup/root_element.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace quorl {

namespace {

// One open collection literal of a line: a list until a key is met, then a map. Frames are kept
// from line to line for their room: a list is gathered in a frame's list and taken out in a list
// of its own size.
struct CollectionFrame {
    ValueList list;
    std::optional<ValueMap> map;
    Value waitingKey;
    bool keyWaiting = false;

    void reset()
    {
        list.clear();
        map.reset();
        waitingKey = Value();
        keyWaiting = false;
    }

    Value take()
    {
        if (map)
            return Value(std::make_shared<ValueMap>(std::move(*map)));
        Value taken = Value::list(
            ValueList(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end())));
        list.clear();
        return taken;
    }
};

// What the parser keeps while it reads one line.
struct LineState {
    QuorlElementRef parent;
    // The element the line's tokens go to: the one its first token makes, or the parent.
    QuorlElementRef current;
    std::int64_t lineDepth = 0;
    std::int64_t lineStart = 0;
    // The line starts with ":" and its first token still carries it.
    bool stripColon = false;
    // Tokens go to the argument-name list of the next expression.
    bool collectingArguments = false;
    std::optional<QStringList> argumentNames;
    // The brace expression or interpolated string being collected.
    std::optional<QuorlParsedExpression> expression;
    // The token just read ended with ":".
    bool keyFlag = false;
    // The key the next value of the line goes under (null when none); a key left without a value
    // is dropped with the line.
    QString pendingKey;
    // The line's element would nest too deep and was left out of the tree.
    bool dropped = false;
    // The line's element was attached below the parent (or left out as too deep).
    bool attached = false;

    // Starts a line. One state serves every line of a document: making it afresh for each line
    // costs more than setting it back.
    void start(QuorlElementRef lineParent, std::int64_t depth, std::int64_t start)
    {
        parent = std::move(lineParent);
        lineDepth = depth;
        lineStart = start;
        stripColon = false;
        collectingArguments = false;
        argumentNames.reset();
        expression.reset();
        keyFlag = false;
        pendingKey = QString();
        dropped = false;
        attached = false;
    }
};

struct ParsedLine {
    QuorlElementRef element;
    bool dropped = false;
    // The element the line was read below.
    QuorlElementRef parent;
};

// First tokens of their own meaning, their lengths known when compiled.
constexpr QStringView kListItemToken = u":#";
constexpr QStringView kImportToken = u"import";
constexpr QStringView kChainName = u"Chain";

bool isOpenBracket(QStringView token)
{
    return token.size() == 1 && token.front() == u'[';
}

bool isMultiWithTemplate(const QuorlElement& element, QChar firstChar = QChar())
{
    if (element.kind() != QuorlElementKind::Multi)
        return false;
    const QString& itemTemplate = static_cast<const QuorlMultiElement&>(element).itemTemplate();
    if (itemTemplate.isNull())
        return false;
    return firstChar.isNull() || itemTemplate.startsWith(firstChar);
}

bool holdsAsParameter(const QuorlElement& owner, const QuorlElement& object)
{
    auto isObject = [&](const Value& value) { return elementOf(value).get() == &object; };
    const ValueList& positional = owner.positionalParams();
    if (std::any_of(positional.begin(), positional.end(), isObject))
        return true;
    return std::any_of(owner.params().begin(), owner.params().end(),
                       [&](const auto& entry) { return isObject(entry.second); });
}

// Whether every element from `element` up to `root` is held by the one above it.
bool isStoredBelow(const QuorlElement& element, const QuorlElement& root)
{
    const QuorlElement* current = &element;
    while (current != &root) {
        const QuorlElement* above = current->parent();
        if (!above)
            return false;
        bool held = false;
        if (current->isObjectElement()) {
            held = holdsAsParameter(*above, *current);
        } else {
            held = above->holdsChild(*current);
        }
        if (!held)
            return false;
        current = above;
    }
    return true;
}

class MarkupDocumentParser {
public:
    MarkupDocumentParser(const QString& text, std::shared_ptr<QuorlRootElement> root,
                         QuorlParseObserver* observer, const QString& sourcePath)
        : m_iterator(text)
        , m_root(std::move(root))
        , m_observer(observer)
        , m_sourcePath(sourcePath)
        , m_hasPath(!sourcePath.isEmpty())
    {
        m_iterator.observer = observer;
        m_iterator.sourcePath = sourcePath;
    }

    void parseElements();

private:
    // The element a line at `depth` goes below, from the element of the line before on.
    QuorlElementRef selectParent(QuorlElementRef element, std::int64_t depth) const;
    void skipRestOfLine();
    std::int64_t lineEndPosition() const;

    // ---- One line
    ParsedLine parseLine(QuorlElementRef parent, std::int64_t lineDepth, std::int64_t lineStart,
                         QStringView token);
    void chooseLineElement(LineState& line, QStringView firstToken);
    bool startTemplatedMultiElement(LineState& line, QStringView nameToken);
    void openExpression(LineState& line);
    void appendExpressionToken(QStringView token);
    void closeExpression(LineState& line);
    void handleCollectionToken(LineState& line, QStringView token);
    void closingStep(LineState& line, QStringView token);
    // Stores a quoted or numeric token straight from its text, where the line's element takes it
    // as a literal; false when it does not.
    bool takeLiteralToken(LineState& line, QStringView token);
    void attachCurrent(LineState& line);
    // The children read ahead for the line's element (see child_lines_ahead.h); 0 when it is not
    // a plain element that stores its children or the parse is watched.
    std::size_t plainChildLinesAhead(const LineState& line, QStringView firstToken);
    std::ptrdiff_t unconfirmedIndex(const QuorlElement* element) const;
    QuorlElementRef demote(QuorlMultiElement& multi);

    // ---- After a line
    void parsePackedHeader(std::int64_t lineStart, QStringView firstToken);
    QuorlElementRef parkMacroUse(const ParsedLine& line, const QuorlElementRef& parent,
                                 std::int64_t lineStart, std::int64_t lineEnd);
    void recordSource(QuorlElement& element, std::int64_t lineStart, std::int64_t lineEnd,
                      bool keepOffset);
    void keepLineElement(const QuorlElementRef& element, const QuorlElementRef& parent,
                         std::int64_t lineDepth);
    void keepOnlyUsesInTree();

    // The text of a token. Names, keys and words repeat all through a document and are made once.
    // A quoted token that reaches here (most quoted values are read by quotedValue) is raw text
    // kept for mounting or a name, and rarely repeats: it gets a text of its own rather than a
    // place in the table. The reference holds until the next call.
    const QString& tokenText(QStringView token);
    // The value of a quoted token; its characters go to the document's text blocks, so that the
    // many short quoted values of a document share a few allocations.
    Value quotedValue(QStringView token);
    // The value of a token of a collection literal.
    Value collectionItemValue(const LineState& line, QStringView token);
    // The value of a quoted or numeric token, read straight from the document's text; nothing
    // for any other token, whose meaning depends on the element that takes it.
    std::optional<Value> directLiteralValue(QStringView token);

    QuorlContentIterator m_iterator;
    TextTable m_texts;
    // The text of the last quoted token tokenText made.
    QString m_quotedText;
    LineState m_line;
    // The collection literals open on the current line, innermost last; the frames past
    // m_openFrames are kept for their room.
    std::vector<CollectionFrame> m_frames;
    std::size_t m_openFrames = 0;
    // The packed tokens of the expression being collected; each expression then gets a copy.
    std::u16string m_expressionTokens;
    std::shared_ptr<QuorlRootElement> m_root;
    QuorlParseObserver* m_observer;
    QString m_sourcePath;
    bool m_hasPath;
    // Every element a line made, kept until the parse ends, so that the weak source-parent links
    // the parent selection follows stay valid even for elements that left the tree.
    std::vector<QuorlElementRef> m_lineElements;
    // Multi elements made at once for the children read ahead that do not hold two children yet.
    // Until they do, they act as the one-child elements they would otherwise be; any that never
    // do become one-child elements once the lines are read. Few: at most one per open level.
    std::vector<QuorlMultiElement*> m_unconfirmed;
    // Reads lines ahead for children; only for a parse nobody watches (see plainChildLinesAhead).
    std::optional<ChildLinesAhead> m_linesAhead;
};

// ---- Document

const QString& MarkupDocumentParser::tokenText(QStringView token)
{
    if (isQuotedLiteral(token))
        return m_quotedText = token.toString();
    return m_texts.text(token);
}

Value MarkupDocumentParser::quotedValue(QStringView token)
{
    QStringView content = quotedLiteralContent(token);
    if (content.contains(u'\\'))
        return Value(quorlUnescapeValue(content.toString()));
    return Value(m_texts.copy(content));
}

std::optional<Value> MarkupDocumentParser::directLiteralValue(QStringView token)
{
    if (isQuotedLiteral(token))
        return quotedValue(token);
    // A number needs no text of its own (a token that only starts like one, "12px", is a text).
    if (startsWithNumber(token))
        return readNumericLiteral(token);
    return std::nullopt;
}

Value MarkupDocumentParser::collectionItemValue(const LineState& line, QStringView token)
{
    if (std::optional<Value> literal = directLiteralValue(token))
        return std::move(*literal);
    return line.current->parseStringValue(tokenText(token));
}

// Whether a quoted token's value may go to the line's element through setLiteralValue.
bool takesLiteralValue(const QuorlElement& element, const QString& pendingKey)
{
    return element.hasName() && element.kind() != QuorlElementKind::Root &&
           (pendingKey.isNull() || !pendingKey.startsWith(u'@'));
}

void MarkupDocumentParser::parseElements()
{
    QuorlElementRef current = m_root;
    bool firstLine = true;
    // Only the lines are read unwatched; macro resolution below copies as always.
    m_root->setParsingUnwatched(m_observer == nullptr);
    if (!m_observer)
        m_linesAhead.emplace(m_iterator.text(), m_iterator.baseDepth);
    while (!m_iterator.inputEnded()) {
        Result<std::int64_t> depth = m_iterator.readNewLineDepth();
        // Every line is read to its end below, so a new line always starts here.
        if (!SOFT_CHECK(depth.has_value(), u"a markup line was not read to its end"))
            break;
        std::int64_t lineStart = m_iterator.position();
        QStringView first = m_iterator.readNextToken();
        if (first.isNull()) {
            skipRestOfLine();
            continue;
        }
        // References move along rather than being copied: each count of a shared element is an
        // atomic operation, and a line would otherwise take several.
        QuorlElementRef parent = selectParent(std::move(current), *depth);
        if (m_iterator.indentSpaces() > 0 && parent == m_root && m_observer)
            m_observer->onDetachedByIndent(lineStart, m_iterator.indentSpaces());

        if (firstLine && first == u"#packed") {
            firstLine = false;
            parsePackedHeader(lineStart, first);
            // The header is read below the root, which the next line starts from.
            current = std::move(parent);
            continue;
        }
        firstLine = false;

        bool macroUse = first.startsWith(u'$') || isMultiWithTemplate(*parent, u'$');
        ParsedLine line = parseLine(std::move(parent), *depth, lineStart, first);
        std::int64_t lineEnd = lineEndPosition();
        keepLineElement(line.element, line.parent, *depth);
        if (line.dropped) {
            current = std::move(line.element);
        } else if (macroUse) {
            current = parkMacroUse(line, line.parent, lineStart, lineEnd);
        } else {
            recordSource(*line.element, lineStart, lineEnd, true);
            if (m_observer)
                m_observer->onElementParsed(line.element, lineStart, lineEnd);
            current = std::move(line.element);
        }
    }
    // What was made a multi element for children read ahead and never held two becomes what
    // reading without the guess would have made.
    for (QuorlMultiElement* multi : m_unconfirmed)
        demote(*multi);
    m_unconfirmed.clear();
    m_root->setParsingUnwatched(false);
    runMacroResolutionPasses(*m_root, m_observer, ReportUnresolvedMacros::No);
    markBudgetIfUsedUp(*m_root);
    keepOnlyUsesInTree();
}

void MarkupDocumentParser::keepLineElement(const QuorlElementRef& element,
                                           const QuorlElementRef& parent, std::int64_t lineDepth)
{
    m_lineElements.push_back(element);
    // A line whose element never reached the tree (its first token opened a collection literal)
    // still answers the parent selection of the lines below it, which then stay out of the tree
    // with it.
    if (element != parent && !element->parent() && element->kind() != QuorlElementKind::Root &&
        !element->sourceParent()) {
        element->setSourceParent(parent);
        element->setLineDepth(lineDepth);
    }
}

void MarkupDocumentParser::keepOnlyUsesInTree()
{
    // Uses parked below elements that have no place in the tree (lines under an object parameter,
    // a second child that could not be promoted) die with the parse's temporary elements; they
    // must not stay registered. The walk is safe while m_lineElements holds every line's element.
    std::vector<std::shared_ptr<QuorlFutureLoadingElement>> uses =
        m_root->takeFutureLoadingElements();
    for (std::shared_ptr<QuorlFutureLoadingElement>& use : uses) {
        if (isStoredBelow(*use, *m_root))
            m_root->registerFutureLoadingElement(std::move(use));
        else
            use->abandon();
    }
}

QuorlElementRef MarkupDocumentParser::selectParent(QuorlElementRef element,
                                                   std::int64_t depth) const
{
    while (element->lineDepth() >= depth) {
        QuorlElementRef above = element->sourceParent();
        if (!above)
            break;
        element = std::move(above);
    }
    return element;
}

void MarkupDocumentParser::skipRestOfLine()
{
    while (!m_iterator.lineEnded())
        m_iterator.readNextToken();
}

std::int64_t MarkupDocumentParser::lineEndPosition() const
{
    return std::clamp<std::int64_t>(m_iterator.position(), 0, m_iterator.text().size());
}

void MarkupDocumentParser::recordSource(QuorlElement& element, std::int64_t lineStart,
                                        std::int64_t lineEnd, bool keepOffset)
{
    if (!m_hasPath)
        return;
    element.setSourcePath(m_sourcePath);
    if (!keepOffset || element.sourceOffset() == QuorlElement::kNoOffset)
        element.setSourceOffset(lineStart);
    element.setHeaderEndOffset(lineEnd);
    // Expressions not made into contexts yet take the element's path and offset when made.
    for (const QuorlExpressionEntry& entry : element.expressionContexts()) {
        if (entry.context && entry.context->sourcePath.isEmpty() &&
            entry.context->sourceOffset < 0) {
            entry.context->sourcePath = m_sourcePath;
            entry.context->sourceOffset = element.sourceOffset();
        }
    }
}

// ---- One line

ParsedLine MarkupDocumentParser::parseLine(QuorlElementRef parent, std::int64_t lineDepth,
                                           std::int64_t lineStart, QStringView token)
{
    // A literal never stays open past its line.
    m_openFrames = 0;
    LineState& line = m_line;
    line.start(std::move(parent), lineDepth, lineStart);
    chooseLineElement(line, token);

    while (true) {
        if (m_iterator.inParentheses()) {
            if (!line.argumentNames)
                line.argumentNames.emplace();
            line.collectingArguments = true;
        } else if (m_iterator.inExpression() || m_iterator.inString() || line.expression) {
            if (line.expression) {
                appendExpressionToken(token);
            } else if (line.current->kind() == QuorlElementKind::Single &&
                       !line.current->hasName()) {
                // "Name{Template}" opens the line: a multi element with an item template.
                if (!startTemplatedMultiElement(line, token))
                    break;
                token = m_iterator.token();
                continue;
            } else {
                openExpression(line);
            }
        } else if (m_openFrames > 0 || isOpenBracket(token)) {
            handleCollectionToken(line, token);
            if (m_iterator.lineEnded()) {
                // An unclosed literal is dropped with the rest of its line.
                m_openFrames = 0;
                break;
            }
            token = m_iterator.readNextToken();
            continue;
        } else if (m_iterator.terminator() == u':') {
            // "key: value" below an element adds to that element.
            if (!line.current->hasName())
                line.current = line.parent;
            line.keyFlag = true;
        }
        closingStep(line, token);
        if (m_iterator.lineEnded())
            break;
        token = m_iterator.readNextToken();
    }
    // A key without a value is dropped at the end of its line (with the line's state); so is an
    // expression that never ended (it is complete only once the iterator has left it, which the
    // closing step handles).
    // The state holds no element past its line.
    return ParsedLine{std::move(line.current), line.dropped, std::move(line.parent)};
}

void MarkupDocumentParser::chooseLineElement(LineState& line, QStringView firstToken)
{
    std::int32_t startChar = m_iterator.lineStartChar();
    if (startChar == u':') {
        if (firstToken == kListItemToken) {
            line.current = std::make_shared<QuorlObjectElement>(true);
        } else {
            // The line's tokens go to the element above.
            line.current = line.parent;
            line.stripColon = true;
        }
    } else if (startChar == u'#') {
        line.current = std::make_shared<QuorlObjectElement>();
    } else if (startChar == u'@') {
        line.current = std::make_shared<QuorlMacrosElement>();
    } else if (firstToken == kImportToken) {
        line.current = std::make_shared<QuorlImportElement>();
    } else if (isMultiWithTemplate(*line.parent)) {
        // Each child line of "Name{Template}" is an element named by the template; the line's
        // own tokens become its parameters.
        auto element = std::make_shared<QuorlSingleElement>();
        element->setRoot(line.parent->root());
        element->setKeyOrValue(static_cast<const QuorlMultiElement&>(*line.parent).itemTemplate(),
                               line.pendingKey);
        line.current = std::move(element);
    } else if (std::size_t children = plainChildLinesAhead(line, firstToken); children >= 2) {
        // Made a multi element now rather than promoted into one at its second child.
        auto multi = std::make_shared<QuorlMultiElement>();
        multi->reserveChildren(children);
        m_unconfirmed.push_back(multi.get());
        line.current = std::move(multi);
    } else {
        line.current = std::make_shared<QuorlSingleElement>();
    }
}

std::size_t MarkupDocumentParser::plainChildLinesAhead(const LineState& line,
                                                       QStringView firstToken)
{
    // An observer is handed each line's element as the line is read, and would see it change kind
    // if a wrong guess were undone. A "Chain" element is promoted into a chain element; an
    // element below an object parameter stores no children; packed lines are read differently.
    if (!m_linesAhead || m_root->isPacked() || firstToken == kChainName ||
        line.parent->isObjectElement())
        return 0;
    return m_linesAhead->plainChildLines(line.lineStart, line.lineDepth);
}

std::ptrdiff_t MarkupDocumentParser::unconfirmedIndex(const QuorlElement* element) const
{
    for (std::size_t i = m_unconfirmed.size(); i-- > 0;) {
        if (m_unconfirmed[i] == element)
            return std::ptrdiff_t(i);
    }
    return -1;
}

QuorlElementRef MarkupDocumentParser::demote(QuorlMultiElement& multi)
{
    QuorlElementRef kept = multi.shared_from_this();
    QuorlElement* parent = multi.parent();
    // Out of the tree (its line nested too deep) nothing reads what it is.
    if (!parent || !parent->holdsChild(multi))
        return kept;
    std::vector<QuorlElementRef> children = multi.takeChildren();
    auto single = std::make_shared<QuorlSingleElement>();
    // Nobody reads the multi element after this parse (the parse is unwatched): move its content.
    single->takeContentOf(multi);
    if (!SOFT_CHECK(parent->replaceChild(multi, single), u"a held child could not be replaced"))
        return kept;
    for (const QuorlElementRef& child : children) {
        child->setSourceParent(single);
        single->addChild(child);
    }
    return single;
}

bool MarkupDocumentParser::startTemplatedMultiElement(LineState& line, QStringView nameToken)
{
    line.current = std::make_shared<QuorlMultiElement>();
    line.attached = false;
    attachCurrent(line);
    if (!nameToken.isNull())
        line.current->setKeyOrValue(nameToken.toString(), line.pendingKey);
    if (m_iterator.lineEnded())
        return false;
    QStringView itemTemplate = m_iterator.readNextToken();
    if (itemTemplate.isNull())
        return true;
    static_cast<QuorlMultiElement&>(*line.current).setItemTemplate(itemTemplate.toString());
    if (m_iterator.lineEnded())
        return false;
    m_iterator.readNextToken();
    return true;
}

void MarkupDocumentParser::openExpression(LineState& line)
{
    QuorlParsedExpression& expression = line.expression.emplace();
    expression.isTemplate = m_iterator.inString();
    expression.isCallback = line.argumentNames.has_value();
    // A brace expression starts at its "{"; an interpolated string at the "$" before its quote.
    std::int64_t start = m_iterator.position();
    if (expression.isTemplate && m_iterator.tokenStart() >= 0)
        start = m_iterator.tokenStart();
    expression.textStart = start;
    m_expressionTokens.clear();
    QuorlParsedExpression::startPacked(m_expressionTokens,
                                       line.argumentNames ? *line.argumentNames : QStringList());
    line.argumentNames.reset();
    line.collectingArguments = false;
}

void MarkupDocumentParser::appendExpressionToken(QStringView token)
{
    if (!token.isNull())
        QuorlParsedExpression::appendToken(m_expressionTokens, token);
    std::int32_t terminator = m_iterator.terminator();
    if (terminator != QuorlContentIterator::kNoChar) {
        const char32_t wide = char32_t(terminator);
        QuorlParsedExpression::appendToken(m_expressionTokens, QStringView(QChar::fromUcs4(wide)));
    }
}

void MarkupDocumentParser::closeExpression(LineState& line)
{
    line.expression->textEnd =
        std::min<std::int64_t>(m_iterator.position() + 1, m_iterator.text().size());
    line.expression->packed = m_texts.copy(QStringView(m_expressionTokens));
    line.current->setParsedExpression(std::move(*line.expression), line.pendingKey);
    line.expression.reset();
    line.argumentNames.reset();
    line.collectingArguments = false;
}

void MarkupDocumentParser::handleCollectionToken(LineState& line, QStringView token)
{
    if (isOpenBracket(token)) {
        if (m_openFrames == m_frames.size())
            m_frames.emplace_back();
        else
            m_frames[m_openFrames].reset();
        ++m_openFrames;
        return;
    }
    CollectionFrame& frame = m_frames[m_openFrames - 1];
    if (m_iterator.terminator() == u':') {
        if (!frame.map)
            frame.map.emplace();
        if (!token.isNull()) {
            frame.waitingKey = collectionItemValue(line, token);
            frame.keyWaiting = true;
        }
    } else if (!token.isNull()) {
        Value value = collectionItemValue(line, token);
        if (frame.keyWaiting) {
            frame.map->insert(std::exchange(frame.waitingKey, Value()), std::move(value));
            frame.keyWaiting = false;
        } else if (!frame.map) {
            frame.list.push_back(std::move(value));
        }
        // A value in a map without a key is dropped.
    }
    if (m_iterator.terminator() != u']')
        return;

    Value closed = m_frames[m_openFrames - 1].take();
    --m_openFrames;
    if (m_openFrames == 0) {
        line.current->setCollectionValue(std::move(closed), line.pendingKey);
        return;
    }
    CollectionFrame& enclosing = m_frames[m_openFrames - 1];
    if (enclosing.keyWaiting) {
        enclosing.map->insert(std::exchange(enclosing.waitingKey, Value()), std::move(closed));
        enclosing.keyWaiting = false;
    } else if (!enclosing.map) {
        enclosing.list.push_back(std::move(closed));
    }
}

bool MarkupDocumentParser::takeLiteralToken(LineState& line, QStringView token)
{
    if (line.collectingArguments || line.keyFlag || line.stripColon ||
        !takesLiteralValue(*line.current, line.pendingKey))
        return false;
    std::optional<Value> literal = directLiteralValue(token);
    if (!literal)
        return false;
    line.current->setLiteralValue(std::move(*literal), line.pendingKey);
    return true;
}

void MarkupDocumentParser::closingStep(LineState& line, QStringView token)
{
    if (!line.attached && line.current != line.parent && !line.dropped)
        attachCurrent(line);

    if (!line.expression && !token.isNull() && !takeLiteralToken(line, token)) {
        // Passed on by reference: whoever keeps the text copies it (one reference count each).
        const QString* text = &tokenText(token);
        QString stripped;
        if (line.collectingArguments) {
            line.argumentNames->append(*text);
            line.collectingArguments = m_iterator.inParentheses();
        } else {
            if (line.stripColon) {
                stripped = text->mid(1);
                text = &stripped;
                line.stripColon = false;
            }
            if (line.keyFlag)
                line.pendingKey = line.current->getParseKeyOrValue(*text);
            else
                line.current->setKeyOrValue(*text, line.pendingKey);
        }
    }
    if (line.expression && !m_iterator.inExpression() && !m_iterator.inString())
        closeExpression(line);
    line.keyFlag = false;
}

void MarkupDocumentParser::attachCurrent(LineState& line)
{
    line.attached = true;
    QuorlElementRef& element = line.current;
    std::int64_t childDepth = line.parent->depthForNewChild();
    if (childDepth > kMaxElementDepth) {
        // Left out of the tree. The element still answers the parent selection of the lines
        // below it, which then land here too; the document reports the limit once.
        line.dropped = true;
        element->setDepth(childDepth);
        element->setLineDepth(line.lineDepth);
        element->setSourceParent(line.parent);
        if (m_observer && m_root->claimNestingReport())
            m_observer->onNestingTooDeep(line.lineStart, kMaxElementDepth);
        return;
    }
    std::ptrdiff_t unconfirmed = m_unconfirmed.empty() ? -1 : unconfirmedIndex(line.parent.get());
    if (unconfirmed >= 0 &&
        (element->isObjectElement() || element->kind() == QuorlElementKind::Macros)) {
        // A one-child element keeps no object parameter among its children and shows no macro
        // definition as one: the guess was wrong, and the parent becomes one from here on.
        QuorlMultiElement* multi = m_unconfirmed[std::size_t(unconfirmed)];
        m_unconfirmed.erase(m_unconfirmed.begin() + unconfirmed);
        unconfirmed = -1;
        line.parent = demote(*multi);
    }
    if (m_observer && line.parent->isObjectElement() && !element->isObjectElement())
        m_observer->onElementUnderObjectParameter(line.lineStart, line.parent->name());
    line.parent->addChild(element);
    if (unconfirmed >= 0 && m_unconfirmed[std::size_t(unconfirmed)]->children().size() >= 2)
        m_unconfirmed.erase(m_unconfirmed.begin() + unconfirmed);
    if (!element->sourceParent())
        element->setSourceParent(line.parent);
    element->setLineDepth(line.lineDepth);
}

// ---- After a line

void MarkupDocumentParser::parsePackedHeader(std::int64_t lineStart, QStringView firstToken)
{
    // The header's keyed pairs are the alias table, taken as text; positional tokens mean nothing.
    auto header = std::make_shared<QuorlObjectElement>();
    header->setName(firstToken.toString());
    QHash<QString, QString> aliases;
    QString pendingAlias;
    while (!m_iterator.lineEnded()) {
        QStringView token = m_iterator.readNextToken();
        if (token.isNull())
            continue;
        QString text = token.toString();
        if (m_iterator.terminator() == u':') {
            pendingAlias = text;
            continue;
        }
        if (pendingAlias.isNull())
            continue;
        Value literal = parseLiteralValue(text);
        QString fullName = literal.isString() && (text.startsWith(u'"') || text.startsWith(u'\''))
                               ? literal.toString()
                               : text;
        aliases.insert(pendingAlias, fullName);
        header->params().insert(Value(pendingAlias), Value(fullName));
        pendingAlias = QString();
    }
    m_root->setPacked(std::move(aliases));
    std::int64_t lineEnd = lineEndPosition();
    recordSource(*header, lineStart, lineEnd, true);
    m_lineElements.push_back(header);
    if (m_observer)
        m_observer->onElementParsed(header, lineStart, lineEnd);
}

QuorlElementRef MarkupDocumentParser::parkMacroUse(const ParsedLine& line,
                                                   const QuorlElementRef& parent,
                                                   std::int64_t lineStart, std::int64_t lineEnd)
{
    const QuorlElementRef& element = line.element;
    // Only a new element can wait for its definition; a "$key: value" line that added to the
    // element above leaves that element as it is.
    bool newElement = element != parent;
    recordSource(*element, lineStart, lineEnd, !newElement);
    if (m_observer)
        m_observer->onElementParsed(element, lineStart, lineEnd);
    if (!newElement || !element->parent())
        return element;
    auto use = std::make_shared<QuorlFutureLoadingElement>();
    if (!element->parent()->replaceChild(*element, use))
        return element;
    m_lineElements.push_back(use);
    if (QuorlRootElement* root = use->root())
        root->registerFutureLoadingElement(use);
    return use;
}

} // namespace

std::shared_ptr<QuorlRootElement>
parseMarkupDocument(const QString& text, QuorlParseObserver* observer, QuorlRootElement* parent,
                    const QString& sourcePath, std::shared_ptr<QuorlExpansionBudget> budget)
{
    auto root = std::make_shared<QuorlRootElement>();
    root->setParentRoot(parent);
    root->setExpansionBudget(std::move(budget));
    if (!sourcePath.isEmpty())
        root->setSourcePath(sourcePath);
    MarkupDocumentParser parser(text, root, observer, sourcePath);
    parser.parseElements();
    return root;
}

} // namespace quorl
