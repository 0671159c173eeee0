/*
 * Resolves locations to route states and keeps them on a stack, whose last entry is the one
 * replaced, pushed over or popped. The constructor, go(), push() and setConfiguration() all pass
 * through resolve(), which matches the patterns and follows redirects, and turns an unknown place
 * into a state with an error instead of failing. In go(), push() and pop() the stack is changed
 * first, then observers hear of the move, and last the revision counter wakes the listeners. The
 * stack must hold at least one entry, which the constructor provides.
 */
#include "app_builders/declarative_router.h"

#include <QUrl>

namespace quorl {

namespace {

// "/a/b" gives "a", "b"; "/" gives one empty segment; empty segments stay, so "//x" has two.
QStringList segmentsOf(const QString& path)
{
    return path.mid(1).split(u'/');
}

QMap<QString, QString> queryOf(const QString& query)
{
    // A key that comes twice keeps its last value. "flag" gives an empty value, and only the first
    // "=" splits, so "a=b=c" gives "b=c" for "a".
    QMap<QString, QString> parameters;
    for (const QString& pair : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        const QString key = equals < 0 ? pair : pair.left(equals);
        const QString value = equals < 0 ? QString() : pair.mid(equals + 1);
        const auto decoded = [](const QString& text) {
            // The "+" signs turn into spaces before the percent codes are decoded; in the other
            // order a "%2B" would end up as a space. "a+b%2Bc" gives "a b+c".
            return QUrl::fromPercentEncoding(QString(text).replace(u'+', u' ').toUtf8());
        };
        parameters.insert(decoded(key), decoded(value));
    }
    return parameters;
}

} // namespace

AppRouterObserver::~AppRouterObserver() = default;

std::optional<QMap<QString, QString>> matchRoutePattern(const QString& pattern, const QString& path)
{
    if (!pattern.startsWith(u'/') || !path.startsWith(u'/'))
        return std::nullopt;
    const QStringList want = segmentsOf(pattern);
    const QStringList have = segmentsOf(path);
    if (want.size() != have.size())
        return std::nullopt;
    QMap<QString, QString> parameters;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(u':')) {
            if (have[i].isEmpty())
                return std::nullopt;
            // Decoded only after the split, so "/files/a%2Fb" fits "/files/:name" with "a/b" as
            // the name. A name used twice in a pattern keeps its first value.
            if (!parameters.contains(want[i].mid(1)))
                parameters.insert(want[i].mid(1), QUrl::fromPercentEncoding(have[i].toUtf8()));
        } else if (want[i] != have[i]) {
            return std::nullopt;
        }
    }
    return parameters;
}

DeclarativeRouter::DeclarativeRouter(Configuration configuration, const QString& initialLocation,
                                     std::vector<std::shared_ptr<AppRouterObserver>> observers)
    : m_configuration(std::move(configuration))
    , m_observers(std::move(observers))
{
    m_stack.push_back(resolve(initialLocation, Value()));
}

AppRouteState DeclarativeRouter::resolve(const QString& location, const Value& extra) const
{
    QStringList visited;
    QString next = location;
    for (int redirects = 0;; ++redirects) {
        AppRouteState state;
        state.location = next;
        state.extra = extra;
        const qsizetype question = next.indexOf(u'?');
        state.path = question < 0 ? next : next.left(question);
        if (question >= 0)
            state.queryParameters = queryOf(next.mid(question + 1));
        // Checked before any matching or redirect. The location is cut to 80 characters, so the
        // error view never has to show the whole of it.
        if (next.size() > kMaxRouteLocationLength) {
            state.location = next.left(80) + u"…"_qs;
            state.error = u"Route not found"_qs;
            return state;
        }
        for (const QString& pattern : m_configuration.patterns) {
            if (std::optional<QMap<QString, QString>> parameters =
                    matchRoutePattern(pattern, state.path)) {
                state.pattern = pattern;
                state.pathParameters = std::move(*parameters);
                break;
            }
        }
        if (!state.pattern)
            state.error = u"Route not found"_qs;
        // The redirect also sees states without a match, so it can send an unknown path elsewhere.
        // No target, or the same location again, ends the loop.
        const std::optional<QString> target =
            m_configuration.redirect ? m_configuration.redirect(state) : std::nullopt;
        if (!target || *target == next)
            return state;
        visited << next;
        // The current location is already in the list, so "/a" to "/b" and back gives "/a => /b =>
        // /a". With a limit of 2, two redirects are followed and the third is an error.
        if (visited.contains(*target) || redirects + 1 > m_configuration.redirectLimit) {
            state.error =
                visited.contains(*target)
                    ? u"redirect loop detected: "_qs + visited.join(u" => "_qs) + u" => "_qs +
                          *target
                    : u"too many redirects: "_qs + visited.join(u" => "_qs) + u" => "_qs + *target;
            state.pattern.reset();
            return state;
        }
        next = *target;
    }
}

void DeclarativeRouter::go(const QString& location, const Value& extra)
{
    AppRouteState state = resolve(location, extra);
    // From a stack of A, B, C, going to D reports C and B as removed, then A as replaced by D. The
    // bottom entry is overwritten, not removed, so the stack is never empty.
    while (m_stack.size() > 1) {
        const AppRouteState removed = m_stack.back();
        m_stack.pop_back();
        for (const auto& observer : m_observers)
            observer->didRemove(removed);
    }
    const AppRouteState old = m_stack.back();
    m_stack.back() = std::move(state);
    for (const auto& observer : m_observers)
        observer->didReplace(m_stack.back(), old);
    changed();
}

void DeclarativeRouter::push(const QString& location, const Value& extra)
{
    m_stack.push_back(resolve(location, extra));
    for (const auto& observer : m_observers)
        observer->didPush(m_stack.back());
    changed();
}

void DeclarativeRouter::pop()
{
    if (!canPop())
        return;
    // A copy, because the entry is gone from the stack by the time the observers receive it.
    const AppRouteState popped = m_stack.back();
    m_stack.pop_back();
    for (const auto& observer : m_observers)
        observer->didPop(popped);
    changed();
}

void DeclarativeRouter::setConfiguration(Configuration configuration)
{
    m_configuration = std::move(configuration);
    // Each entry keeps its place and its extra value but may gain or lose its match. Observers are
    // not told, as nothing was navigated; listeners are.
    for (AppRouteState& state : m_stack)
        state = resolve(state.location, state.extra);
    changed();
}

Subscription DeclarativeRouter::addListener(std::function<void()> listener)
{
    return m_revision.addListener(std::move(listener));
}

void DeclarativeRouter::changed()
{
    // The number itself means nothing to listeners; they read the router's state again when it
    // moves.
    m_revision.setValue(m_revision.value() + 1);
}

} // namespace quorl
