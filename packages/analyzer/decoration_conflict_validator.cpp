/*
 * Warns when one decoration object carries both a colour and a gradient parameter. The rule lives
 * in a single element check, reached in two ways: validate runs it over a result directly, while
 * elementCheck hands out a fresh instance for a caller to run. Both ways therefore apply the same
 * test.
 */
#include "analyzer/decoration_conflict_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_pass.h"
#include "analyzer/element_walk.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"

namespace quorl {

namespace {

// The key is put into both texts, so "foregroundDecoration" is reported as
// '#foregroundDecoration'.
Diagnostic colorAndGradient(const QString& key, const SourceRange& range)
{
    return Diagnostic{
        DiagnosticSeverity::warning, range,
        QStringLiteral("'#") + key +
            QStringLiteral("' sets both `color` and `#gradient`. A decoration paints one fill: "
                           "the gradient wins and the colour is dropped — with nothing said. "
                           "Keep the fill or keep the gradient."),
        QStringLiteral("decoration_color_and_gradient"),
        QStringLiteral("«#") + key +
            QStringLiteral("» задаёт и `color`, и `#gradient`. Декорация заливается чем-то "
                           "одним: рисуется градиент, а цвет молча отбрасывается. Оставьте либо "
                           "заливку, либо градиент.")};
}

class DecorationConflictCheck final : public ElementCheck {
public:
    void element(const std::shared_ptr<QuorlElement>& element, const SourceRange& range,
                 std::vector<Diagnostic>& found) override
    {
        // The two keys are tested independently, so an element with a conflict in both gets two
        // findings. Both carry the range of the element, not of the decoration inside it.
        for (const QString& key :
             {QStringLiteral("decoration"), QStringLiteral("foregroundDecoration")}) {
            const std::shared_ptr<QuorlElement> decoration = objectParam(*element, key);
            // The null test must come first, since an element without such an object yields a null
            // pointer that the next tests would dereference.
            if (decoration && hasParamKey(*decoration, QStringLiteral("color")) &&
                hasParamKey(*decoration, QStringLiteral("gradient")))
                found.push_back(colorAndGradient(key, range));
        }
    }
};

} // namespace

void DecorationConflictValidator::validate(AnalysisResult& result, const DocumentFacts&) const
{
    // The check keeps no state between elements, so a local instance is enough for this run.
    DecorationConflictCheck check;
    runElementCheck(result, check);
}

std::unique_ptr<ElementCheck> DecorationConflictValidator::elementCheck(const AnalysisResult&,
                                                                        const DocumentFacts&) const
{
    return std::make_unique<DecorationConflictCheck>();
}

} // namespace quorl
