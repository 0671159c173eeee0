/*
 * Gives the observer's callbacks their do-nothing bodies. The parameters stay unnamed because none
 * is read, and since these bodies have no effect, an override loses nothing by not calling the
 * base version of the callback it replaces.
 */
#include "element_parser/markup/parse_observer.h"

namespace quorl {

void QuorlParseObserver::onSource(const QString&, const QString&) {}
void QuorlParseObserver::onElementParsed(const std::shared_ptr<QuorlElement>&, std::int64_t,
                                         std::int64_t)
{}
void QuorlParseObserver::onTabIndent(std::int64_t) {}
void QuorlParseObserver::onOddIndent(std::int64_t, std::int64_t) {}
void QuorlParseObserver::onDetachedByIndent(std::int64_t, std::int64_t) {}
void QuorlParseObserver::onMissingImport(const QString&) {}
void QuorlParseObserver::onUnresolvedMacro(const QString&) {}
void QuorlParseObserver::onNestingTooDeep(std::int64_t, std::int64_t) {}
void QuorlParseObserver::onElementUnderObjectParameter(std::int64_t, const QString&) {}

} // namespace quorl
