#include "markup_test_support.h"

#include "base/value_text.h"
#include "element_parser/deferred_notify.h"
#include "element_parser/element_kinds.h"
#include "element_parser/expression_context.h"
#include "element_parser/markup_errors.h"
#include "element_parser/root_element.h"

#include <algorithm>

namespace quorl::testing {

// ---- FakeVariable

void FakeVariable::setValue(Value value)
{
    if (value == m_value)
        return;
    m_value = std::move(value);
    if (!QuorlDeferredNotify::add(shared_from_this()))
        notifyListeners();
}

void FakeVariable::addListener(const QuorlListener& listener)
{
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void FakeVariable::removeListener(const QuorlListener& listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end())
        m_listeners.erase(it);
}

void FakeVariable::notifyListeners()
{
    for (std::size_t i = 0; i < m_listeners.size(); ++i)
        (*m_listeners[i])();
}

QString FakeVariable::toText() const
{
    return u'<' + valueToText(value()) + u'>';
}

Value FakeMemberView::value() const
{
    return walkMemberPath(base->value(), path);
}

QString FakeMemberView::toText() const
{
    return QStringLiteral("<member:") + path.join(u'.') + u'=' + valueToText(value()) + u'>';
}

// ---- FakeRuntime

Value FakeRuntime::newVariable(Value initial)
{
    return Value(HostRef(std::make_shared<FakeVariable>(std::move(initial))));
}

bool FakeRuntime::isVariable(const Value& value) const
{
    return value.hostAs<FakeVariable>() != nullptr;
}

Value FakeRuntime::memberView(const Value& variable, QStringList path)
{
    return Value(HostRef(
        std::make_shared<FakeMemberView>(variable.hostAs<FakeVariable>(), std::move(path))));
}

Result<Value> FakeRuntime::prepare(QuorlExpressionContext& expression, const QuorlElement& scope)
{
    ++prepared;
    QStringList words;
    for (const QString& token : expression.tokens) {
        if (token == u"fail")
            return fail(QStringLiteral("test.prepare"), QStringLiteral("cannot prepare"));
        words.append(scope.hasVariable(token)
                         ? valueToText(plainValue(scope.getVariableValue(token)))
                         : token);
    }
    return Value(words.join(u' '));
}

MarkupTest::MarkupTest()
{
    auto runtime = std::make_unique<FakeRuntime>();
    m_runtime = runtime.get();
    QuorlReactiveRuntime::install(std::move(runtime));
}

// ---- RecordingObserver

void RecordingObserver::onSource(const QString& sourcePath, const QString&)
{
    lines.append(QStringLiteral("source ") + sourcePath);
}

void RecordingObserver::onElementParsed(const std::shared_ptr<QuorlElement>& element,
                                        std::int64_t lineStart, std::int64_t lineEnd)
{
    lines.append(
        QStringLiteral("parsed %1 %2-%3").arg(element->toString()).arg(lineStart).arg(lineEnd));
}

void RecordingObserver::onTabIndent(std::int64_t position)
{
    lines.append(QStringLiteral("tab %1").arg(position));
}

void RecordingObserver::onOddIndent(std::int64_t position, std::int64_t spaces)
{
    lines.append(QStringLiteral("odd %1 %2").arg(position).arg(spaces));
}

void RecordingObserver::onDetachedByIndent(std::int64_t lineStart, std::int64_t spaces)
{
    lines.append(QStringLiteral("detached %1 %2").arg(lineStart).arg(spaces));
}

void RecordingObserver::onMissingImport(const QString& path)
{
    lines.append(QStringLiteral("missing ") + path);
}

void RecordingObserver::onUnresolvedMacro(const QString& name)
{
    lines.append(QStringLiteral("unresolved ") + name);
}

void RecordingObserver::onNestingTooDeep(std::int64_t lineStart, std::int64_t depthLimit)
{
    lines.append(QStringLiteral("too-deep %1 %2").arg(lineStart).arg(depthLimit));
}

QStringList RecordingObserver::linesStartingWith(const QString& prefix) const
{
    QStringList matching;
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            matching.append(line);
    }
    return matching;
}

// ---- Helpers

Value plainValue(const Value& value)
{
    if (auto variable = value.hostAs<FakeVariable>())
        return variable->value();
    return value;
}

QString lineColumn(const QString& text, std::int64_t offset)
{
    std::int64_t line = 1;
    std::int64_t lineStart = 0;
    for (std::int64_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == u'\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return QStringLiteral("%1:%2").arg(line).arg(offset - lineStart);
}

namespace {

QString kindTag(const QuorlElement& element)
{
    switch (element.kind()) {
    case QuorlElementKind::Single:
        return QStringLiteral("single");
    case QuorlElementKind::Chain:
        return QStringLiteral("chain");
    case QuorlElementKind::MacrosBuilt:
        return QStringLiteral("expansion");
    case QuorlElementKind::Macros:
        return QStringLiteral("macro");
    case QuorlElementKind::FutureLoading:
        return QStringLiteral("use");
    case QuorlElementKind::Multi:
        return QStringLiteral("multi");
    case QuorlElementKind::Root:
        return QStringLiteral("root");
    case QuorlElementKind::Object:
        return QStringLiteral("object");
    case QuorlElementKind::Import:
        return QStringLiteral("import");
    }
    return QString();
}

void dumpElement(const QuorlElement& element, int level, const QString& text,
                 const QString& entryPath, QString& out)
{
    QString indent(level * 2, u' ');
    out += indent + kindTag(element) + u' ' + element.toString();
    if (element.sourceOffset() >= 0) {
        out += QStringLiteral(" @%1-%2").arg(element.sourceOffset()).arg(element.headerEndOffset());
        // Line and column only for the entry document's text; imported elements name theirs.
        if (element.sourcePath() != entryPath)
            out += u" in " + element.sourcePath();
        else if (!text.isNull())
            out += u" (" + lineColumn(text, element.sourceOffset()) + u')';
    }
    out += u'\n';
    for (const QuorlExpressionEntry& entry : element.expressionContexts()) {
        const QuorlExpressionContext& expression = *entry.context;
        QStringList quoted;
        for (const QString& token : expression.tokens)
            quoted.append(u'\'' + token + u'\'');
        out += indent + QStringLiteral("  = ") + valueToText(entry.key) + QStringLiteral(": [") +
               quoted.join(QStringLiteral(", ")) + u']';
        if (expression.isCallback)
            out += QStringLiteral(" callback(") +
                   expression.argumentNames.join(QStringLiteral(", ")) + u')';
        if (expression.isTemplate)
            out += QStringLiteral(" template");
        if (expression.textStart >= 0)
            out += QStringLiteral(" @%1-%2").arg(expression.textStart).arg(expression.textEnd);
        out += u'\n';
    }
    for (const QuorlElementRef& child : element.childElements())
        dumpElement(*child, level + 1, text, entryPath, out);
}

} // namespace

QString dumpTree(const QuorlElement& root, const QString& sourceText)
{
    QString out;
    dumpElement(root, 0, sourceText, root.sourcePath(), out);
    return out;
}

} // namespace quorl::testing
