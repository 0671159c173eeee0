/*
 * Warns about `Script`, `Captcha`, `Assistant` and `HtmlEmbed` elements that lack a parameter or a
 * child they depend on. A walk over the document feeds AuthorWebCheck::element, which collects the
 * candidates and notes whether a `Session` was met; finish then judges them with the free check
 * functions. The split is needed because a `Session` may stand after the embed it concerns. Both
 * entry points of the validator use the same check class and so apply the same rules.
 */
#include "analyzer/author_web_validator.h"

#include "analyzer/analysis_result.h"
#include "analyzer/element_pass.h"
#include "analyzer/element_walk.h"
#include "diagnostics/diagnostic.h"
#include "element_parser/markup/element.h"

#include <QSet>

namespace quorl {

namespace {

// Takes the code before the two texts, while Diagnostic holds it between them. All three are
// strings, so a call with them swapped would still compile.
Diagnostic webFinding(DiagnosticSeverity severity, const SourceRange& range, const QString& code,
                      QString message, QString messageRu)
{
    return Diagnostic{severity, range, std::move(message), code, std::move(messageRu)};
}

bool loadsFromOutside(const QuorlElement& script)
{
    const Value* src = script.params().find(Value(QStringLiteral("src")));
    // A missing `src`, or one that is not a string, is not judged.
    if (!src || !src->isString())
        return false;
    const QString address = src->toString().trimmed().toLower();
    return address.startsWith(u"https://") || address.startsWith(u"http://");
}

bool isolates(const QuorlElement& embed)
{
    const Value* isolate = embed.params().find(Value(QStringLiteral("isolate")));
    if (!isolate)
        return false;
    // Accepts the boolean and the exact string `true`. Any other value, the string `True`
    // included, counts as not isolated, so checkEmbed reports it on a page with a `Session`.
    return (isolate->isBool() && isolate->toBool()) ||
           (isolate->isString() && isolate->toString() == u"true");
}

// The recorded elements that some recorded element was written under or hangs under. A
// one-child element that received a second child is replaced in the tree by its sibling group,
// so the parse's own record is read as well.
QSet<const QuorlElement*> parentsWithChildren(const AnalysisResult& result)
{
    // Elements are compared by address. The result's range table keeps the recorded ones alive, so
    // no address can pass to another element while the set is in use.
    QSet<const QuorlElement*> parents;
    result.forEachElement([&](const std::shared_ptr<QuorlElement>& element, const SourceRange&) {
        // An object parameter is not content: a `Captcha` that holds nothing else is still
        // reported as having no child.
        if (element->isObjectElement())
            return;
        // Either parent may be the one a check asks about, since a moved element hangs under one
        // and was written under the other. When they are the same element, the set keeps it once.
        if (const QuorlElement* parent = lineParentOf(result, *element))
            parents.insert(parent);
        if (const QuorlElement* parsed = result.ranges().parsedParentOf(element.get()))
            parents.insert(parsed);
    });
    return parents;
}

// The elements the checks below look at.
bool isCheckedElement(const QString& name)
{
    // Must name the same elements as the branches in finish: a name missing here is never
    // collected, and a name without a branch there is collected but not judged.
    return name == QLatin1StringView("Script") || name == QLatin1StringView("Captcha") ||
           name == QLatin1StringView("Assistant") || name == QLatin1StringView("HtmlEmbed");
}

// Concerns scripts loaded from outside; a project's own script passes without a tag. The tag's
// value is not looked at, so `necessary` satisfies the check as well as `analytics` does: the aim
// is that the author states a choice.
void checkScript(const QuorlElement& script, const SourceRange& range,
                 std::vector<Diagnostic>& found)
{
    if (!loadsFromOutside(script) || hasNonNullParam(script, QStringLiteral("requiresConsent")))
        return;
    found.push_back(webFinding(
        DiagnosticSeverity::warning, range, QStringLiteral("script_without_consent"),
        QStringLiteral("A third-party script with no `requiresConsent` runs without asking the "
                       "visitor — an untagged script counts as necessary. Tag it "
                       "`requiresConsent:\"analytics\"` or `\"marketing\"`; if the page cannot "
                       "work without it, say so: `requiresConsent:\"necessary\"`. Yandex.Metrika "
                       "and Google Analytics are not scripts at all — declare them in "
                       "`settings.analytics`."),
        QStringLiteral("Сторонний скрипт без `requiresConsent` запускается, не спросив "
                       "посетителя: скрипт без метки считается необходимым. Поставьте "
                       "`requiresConsent:\"analytics\"` или `\"marketing\"`; если страница без "
                       "него не работает — скажите это словом: `requiresConsent:\"necessary\"`. "
                       "Метрику и Google Analytics скриптом не подключают вовсе — их объявляют в "
                       "`settings.analytics`.")));
}

// The two tests are independent, so a `Captcha` with neither a child nor `onVerified` gets two
// findings on the same range. `hasChild` is passed in because it comes from the parent table of
// the whole document, not from this element alone.
void checkCaptcha(const QuorlElement& captcha, bool hasChild, const SourceRange& range,
                  std::vector<Diagnostic>& found)
{
    if (!hasChild) {
        found.push_back(webFinding(
            DiagnosticSeverity::warning, range, QStringLiteral("captcha_without_child"),
            QStringLiteral("Captcha has no child. Its outputs (`verify`, `token`, `failed`) are "
                           "seen only by its own subtree: a button beside it compiles with a dead "
                           "handler and does nothing. Put the button and the messages INSIDE "
                           "Captcha — the widget is drawn above them."),
            QStringLiteral("У Captcha нет содержимого. Его выходы (`verify`, `token`, `failed`) "
                           "видит только его поддерево: кнопка рядом собирается с мёртвым "
                           "обработчиком и ничего не делает. Положите кнопку и сообщения ВНУТРЬ "
                           "Captcha — виджет рисуется над ними.")));
    }
    // The key's presence is enough; what the callback does is not examined.
    if (!hasParamKey(captcha, QStringLiteral("onVerified"))) {
        found.push_back(webFinding(
            DiagnosticSeverity::warning, range, QStringLiteral("captcha_never_sends"),
            QStringLiteral("Captcha has no `onVerified`: the check will pass and nothing will "
                           "follow. The request leaves from that callback — "
                           "`onVerified:(){proof = fresh; send()}` — while the button calls "
                           "`verify`."),
            QStringLiteral("У Captcha нет `onVerified`: проверка пройдёт, и за ней ничего не "
                           "последует. Запрос уходит из этого колбэка — "
                           "`onVerified:(){proof = fresh; send()}`, — а кнопка зовёт `verify`.")));
    }
}

// Same shape as checkCaptcha: up to two findings for one element, neither depending on the other.
void checkAssistant(const QuorlElement& assistant, bool hasChild, const SourceRange& range,
                    std::vector<Diagnostic>& found)
{
    if (!hasChild) {
        found.push_back(webFinding(
            DiagnosticSeverity::warning, range, QStringLiteral("assistant_without_child"),
            QStringLiteral("Assistant has no child. Its outputs (`ask`, `state`, `blocks`, …) are "
                           "seen only by its own subtree: a button beside it asks nothing. Put the "
                           "field, the button and the answer INSIDE Assistant."),
            QStringLiteral("У Assistant нет содержимого. Его выходы (`ask`, `state`, `blocks`, …) "
                           "видит только его поддерево: кнопка рядом вопроса не задаст. Положите "
                           "поле, кнопку и ответ ВНУТРЬ Assistant.")));
    }
    // What the parameter is bound to makes no difference here: `consent:$agreed` and
    // `consent:true` both pass.
    if (!hasParamKey(assistant, QStringLiteral("consent"))) {
        found.push_back(webFinding(
            DiagnosticSeverity::warning, range, QStringLiteral("assistant_without_consent"),
            QStringLiteral("Assistant has no `consent:`. A question is processed by an AI service "
                           "and may be kept, so it is not sent until the visitor has agreed — and "
                           "without the parameter there is no consent: `state` will always be "
                           "`needsConsent`. Bind it to a checkbox (`consent:$agreed`), or write "
                           "`consent:true` when the page says so in words beside the field."),
            QStringLiteral("У Assistant нет `consent:`. Вопрос обрабатывает ИИ-сервис и он может "
                           "храниться, поэтому без согласия посетителя он не уходит — а без "
                           "параметра согласия нет: `state` всегда будет `needsConsent`. "
                           "Привяжите его к галочке (`consent:$agreed`) или напишите "
                           "`consent:true`, если согласие сказано словами рядом с полем.")));
    }
}

// `pageHasSession` must speak for the whole document. A value taken in the middle of the walk
// would miss a `Session` written below the embed.
void checkEmbed(const QuorlElement& embed, bool pageHasSession, const SourceRange& range,
                std::vector<Diagnostic>& found)
{
    // On a page without a `Session` the embed is not asked to isolate. An isolated embed can still
    // get the height finding below.
    if (pageHasSession && !isolates(embed)) {
        found.push_back(webFinding(
            DiagnosticSeverity::warning, range, QStringLiteral("html_embed_beside_session"),
            QStringLiteral("This page holds a `Session`, and HtmlEmbed parses its file INTO the "
                           "page: the embed's scripts can read the storage where the signed-in "
                           "person's token lives. Add `isolate:true` — the file then runs in a "
                           "sandboxed frame with no access to the page."),
            QStringLiteral("На странице есть `Session`, а HtmlEmbed разбирает свой файл ПРЯМО В "
                           "СТРАНИЦЕ: скрипты вставки читают хранилище, где лежит токен вошедшего "
                           "человека. Добавьте `isolate:true` — файл уйдёт в рамку-песочницу без "
                           "доступа к странице.")));
    }
    // Reported as info, not as a warning: a missing height makes the layout jump while the file
    // loads, but the block still appears.
    if (!hasNonNullParam(embed, QStringLiteral("height"))) {
        found.push_back(webFinding(
            DiagnosticSeverity::info, range, QStringLiteral("html_embed_no_height"),
            QStringLiteral("HtmlEmbed has no `height`: the file loads after the page, so the block "
                           "is empty at first and then pushes everything below it down. Give it "
                           "the height the widget takes."),
            QStringLiteral("У HtmlEmbed нет `height`: файл грузится после страницы, поэтому блок "
                           "сначала пуст, а потом сдвигает вниз всё, что под ним. Задайте высоту, "
                           "которую занимает виджет.")));
    }
}

// Keeps the checked elements as the walk meets them; they are judged once it is over, when it is
// known whether the page holds a `Session`. Most pages hold none of them, and then the table of
// parents is never made.
class AuthorWebCheck final : public ElementCheck {
public:
    // Keeps a reference to the result, which must outlive the check. One check serves one walk,
    // since nothing it gathers is ever reset.
    explicit AuthorWebCheck(const AnalysisResult& result)
        : m_result(result)
    {}

    // Reports nothing itself, which is why the list parameter has no name; the findings come from
    // finish.
    void element(const std::shared_ptr<QuorlElement>& element, const SourceRange& range,
                 std::vector<Diagnostic>&) override
    {
        const QString& name = element->name();
        // Tested ahead of the name filter, because `Session` is not itself a checked element. Once
        // true, the flag stays true.
        m_pageHasSession = m_pageHasSession || name == QLatin1StringView("Session");
        if (isCheckedElement(name))
            m_checked.emplace_back(element, range);
    }

    // Must run once, after the last element. An earlier call could miss a `Session` or later
    // candidates, and a second call would repeat the findings, because the kept list is not
    // emptied.
    void finish(std::vector<Diagnostic>& found) override
    {
        if (m_checked.empty())
            return;
        // Made once for all the kept elements, since building it takes a pass over everything
        // recorded.
        const QSet<const QuorlElement*> withChildren = parentsWithChildren(m_result);
        // Findings come out in the order the walk met the elements.
        for (const auto& [element, range] : m_checked) {
            const QString& name = element->name();
            const bool hasChild = withChildren.contains(element.get());
            if (name == u"Script")
                checkScript(*element, range, found);
            else if (name == u"Captcha")
                checkCaptcha(*element, hasChild, range, found);
            else if (name == u"Assistant")
                checkAssistant(*element, hasChild, range, found);
            else if (name == u"HtmlEmbed")
                checkEmbed(*element, m_pageHasSession, range, found);
        }
    }

private:
    const AnalysisResult& m_result;
    bool m_pageHasSession = false;
    std::vector<std::pair<std::shared_ptr<QuorlElement>, SourceRange>> m_checked;
};

} // namespace

// Runs the check over a walk of its own. The document facts play no part, so that parameter is
// unnamed.
void AuthorWebValidator::validate(AnalysisResult& result, const DocumentFacts&) const
{
    AuthorWebCheck check(result);
    runElementCheck(result, check);
}

// For a caller that does the walking itself. The returned check refers to `result`, so it must be
// finished with before the result is destroyed.
std::unique_ptr<ElementCheck> AuthorWebValidator::elementCheck(const AnalysisResult& result,
                                                               const DocumentFacts&) const
{
    return std::make_unique<AuthorWebCheck>(result);
}

} // namespace quorl
