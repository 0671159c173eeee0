/*
 * Builds the English and Russian sentences that announce a fix, and the English sentence that
 * records one already made. Each sentence takes its rename or its comment-out form by whether a
 * suggestion is present, then splices in labels that the free functions choose for the subject and
 * the scope. Nothing is kept between calls, so the text depends only on the fields of the
 * FixNarrative.
 */
#include "analyzer/fix_narrative.h"

namespace quorl {

QString commentScopeLabel(CommentScope scope)
{
    // There is no default case, so a compiler that checks switches can point out an enumerator
    // without a label; a value outside the enumeration ends in a null string.
    switch (scope) {
    case CommentScope::line:
        return QStringLiteral("the line");
    case CommentScope::subtree:
        return QStringLiteral("its subtree");
    }
    return {};
}

// The labels are in the accusative, because willDoRu puts them straight after its verb.
QString commentScopeLabelRu(CommentScope scope)
{
    switch (scope) {
    case CommentScope::line:
        return QStringLiteral("строку");
    case CommentScope::subtree:
        return QStringLiteral("поддерево");
    }
    return {};
}

QString fixSubjectLabel(FixSubject subject)
{
    switch (subject) {
    case FixSubject::element:
        return QStringLiteral("element");
    case FixSubject::parameter:
        return QStringLiteral("parameter");
    case FixSubject::function:
        return QStringLiteral("function");
    case FixSubject::macroArgument:
        return QStringLiteral("macro argument");
    case FixSubject::nestedParameter:
        return QStringLiteral("nested parameter");
    }
    return {};
}

QString fixSubjectLabelRu(FixSubject subject)
{
    switch (subject) {
    case FixSubject::element:
        return QStringLiteral("элемент");
    case FixSubject::parameter:
        return QStringLiteral("параметр");
    case FixSubject::function:
        return QStringLiteral("функция");
    case FixSubject::macroArgument:
        return QStringLiteral("аргумент макроса");
    case FixSubject::nestedParameter:
        return QStringLiteral("вложенный параметр");
    }
    return {};
}

QString fixSubjectLabelRuGenitive(FixSubject subject)
{
    switch (subject) {
    case FixSubject::element:
        return QStringLiteral("элемента");
    case FixSubject::parameter:
        return QStringLiteral("параметра");
    case FixSubject::function:
        return QStringLiteral("функции");
    case FixSubject::macroArgument:
        return QStringLiteral("аргумента макроса");
    case FixSubject::nestedParameter:
        return QStringLiteral("вложенного параметра");
    }
    return {};
}

QString FixNarrative::willDo() const
{
    // A present suggestion decides for the rename even when a scope is also set.
    if (suggestion)
        return QStringLiteral("did you mean '") + *suggestion +
               QStringLiteral("'? Fix renames it.");
    // Without a scope the sentence speaks of the line, the narrower of the two.
    return QStringLiteral("no close match; Fix comments out ") +
           commentScopeLabel(scope.value_or(CommentScope::line)) + u'.';
}

QString FixNarrative::willDoRu() const
{
    if (suggestion)
        return QStringLiteral("возможно, имелось в виду “") + *suggestion +
               QStringLiteral("”? Автопочинка переименует.");
    return QStringLiteral("близкого имени нет; автопочинка закомментирует ") +
           commentScopeLabelRu(scope.value_or(CommentScope::line)) + u'.';
}

// With subject parameter, name "colr", suggestion "color" and owner "Text" this gives "Renamed
// unknown parameter 'colr' to 'color' on 'Text'."; the comment-out form leaves the owner out.
QString FixNarrative::didDo() const
{
    if (suggestion) {
        QString text = QStringLiteral("Renamed unknown ") + fixSubjectLabel(subject) +
                       QStringLiteral(" '") + name + QStringLiteral("' to '") + *suggestion + u'\'';
        if (owner)
            text += QStringLiteral(" on '") + *owner + u'\'';
        return text + u'.';
    }
    return QStringLiteral("No close match for ") + fixSubjectLabel(subject) + QStringLiteral(" '") +
           name + QStringLiteral("' — commented out ") +
           commentScopeLabel(scope.value_or(CommentScope::line)) + u'.';
}

} // namespace quorl
