#include "analyzer/fix_narrative.h"

namespace quorl {

QString commentScopeLabel(CommentScope scope)
{
    switch (scope) {
    case CommentScope::line:
        return QStringLiteral("the line");
    case CommentScope::subtree:
        return QStringLiteral("its subtree");
    }
    return {};
}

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
    }
    return {};
}

QString FixNarrative::willDo() const
{
    if (suggestion)
        return QStringLiteral("did you mean '") + *suggestion +
               QStringLiteral("'? Fix renames it.");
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

} // namespace quorl
