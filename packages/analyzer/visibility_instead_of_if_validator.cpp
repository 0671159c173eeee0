/*
 * Checks two ways of hiding an element: an `if:` on an element with no real parent, and a
 * `Visibility` wrapper that keeps nothing of its child while standing among siblings. The first is
 * an error and the second a warning. They ask about different parents: `if:` goes by the line the
 * element was written under, `Visibility` by the element that now holds it in the tree. The two
 * tests are independent of each other.
 */
#include "analyzer/visibility_instead_of_if_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_pass.h"
#include "analyzer/element_walk.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"

#include <array>

namespace quorl {

namespace {

// `Visibility` keys that keep the hidden child's place or state.
bool keepsAnything(const QuorlElement& visibility)
{
    // Writing one of these keys is enough to leave the wrapper alone: the test is for the key, and
    // its value is not read.
    static const std::array<QString, 5> keys{
        QStringLiteral("maintainSize"), QStringLiteral("maintainState"),
        QStringLiteral("maintainAnimation"), QStringLiteral("maintainSemantics"),
        QStringLiteral("maintainInteractivity")};
    for (const QString& key : keys) {
        if (hasParamKey(visibility, key))
            return true;
    }
    return false;
}

// A gap or a positional rule matters in a run of children, so the parent must be of the
// multi-child kind and hold at least two. With a single child, or no parent at all, the answer is
// false.
bool isAmongSiblings(const QuorlElement* parent)
{
    return parent && parent->kind() == QuorlElementKind::Multi &&
           parent->childElements().size() >= 2;
}

Diagnostic ifOnRoot(const SourceRange& range)
{
    return Diagnostic{
        DiagnosticSeverity::error, range,
        QStringLiteral("`if:` is acted on by the PARENT, which strikes the child from its list. "
                       "This element is the root — it has no parent, so the condition does "
                       "nothing. Wrap it in a `Visibility` instead, or move the condition to "
                       "whoever mounts this fragment."),
        QStringLiteral("if_on_root"),
        QStringLiteral("`if:` исполняет РОДИТЕЛЬ, вычёркивая ребёнка из своего списка. Этот "
                       "элемент — корень, родителя у него нет, поэтому условие не действует. "
                       "Оберните в `Visibility` или перенесите условие туда, где фрагмент "
                       "монтируется.")};
}

Diagnostic visibilityInsteadOfIf(const SourceRange& range)
{
    return Diagnostic{
        DiagnosticSeverity::warning, range,
        QStringLiteral("'Visibility' collapses to nothing but stays a CHILD, so `spacing` still "
                       "pays it a gap and positional rules still count it. If the element simply "
                       "should not be there, put `if:` on it instead and drop the wrapper."),
        QStringLiteral("visibility_instead_of_if"),
        QStringLiteral("«Visibility» схлопывается в ноль, но остаётся РЕБЁНКОМ: `spacing` всё "
                       "равно платит ему промежуток, а позиционные правила его считают. Если "
                       "элемента просто не должно быть — поставьте ему `if:` и уберите "
                       "обёртку.")};
}

// Holds the analysis result by reference to look up line parents, so it must not be used after
// that result is gone.
class VisibilityInsteadOfIfCheck final : public ElementCheck {
public:
    explicit VisibilityInsteadOfIfCheck(const AnalysisResult& result)
        : m_result(result)
    {}

    void element(const std::shared_ptr<QuorlElement>& element, const SourceRange& range,
                 std::vector<Diagnostic>& found) override
    {
        // Object elements are exempt from both rules.
        if (element->isObjectElement())
            return;
        // A recorded element replaced by its sibling group has left the tree; the line it was
        // written under still tells whether it stands at the top.
        const QuorlElement* parent = lineParentOf(m_result, *element);
        // An element at the top may have no line parent or have the root node as one; both count
        // as standing at the root.
        if (hasParamKey(*element, QStringLiteral("if")) &&
            (!parent || parent->kind() == QuorlElementKind::Root))
            found.push_back(ifOnRoot(range));
        // The sibling test needs the current tree, so it first moves from the recorded element to
        // the promoted one and takes the parent from there. Without that step, an element that was
        // replaced could be judged by a parent that no longer lists it.
        if (element->name() == QStringLiteral("Visibility") && !keepsAnything(*element) &&
            isAmongSiblings(promotedElementOf(*element).parent()))
            found.push_back(visibilityInsteadOfIf(range));
    }

private:
    const AnalysisResult& m_result;
};

} // namespace

void VisibilityInsteadOfIfValidator::validate(AnalysisResult& result, const DocumentFacts&) const
{
    VisibilityInsteadOfIfCheck check(result);
    // Runs the check on its own; `elementCheck` below hands the same check to a caller that runs
    // it itself.
    runElementCheck(result, check);
}

std::unique_ptr<ElementCheck>
VisibilityInsteadOfIfValidator::elementCheck(const AnalysisResult& result,
                                             const DocumentFacts&) const
{
    return std::make_unique<VisibilityInsteadOfIfCheck>(result);
}

} // namespace quorl
