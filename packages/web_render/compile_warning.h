#pragma once

// CompileWarning: a problem a compiled page can live with, for the author: a snake_case code and
// a message. Two warnings are equal when both fields are.

#include <QHashFunctions>
#include <QString>

namespace quorl {

struct CompileWarning {
    QString code;
    QString message;

    friend bool operator==(const CompileWarning&, const CompileWarning&) = default;
};

inline size_t qHash(const CompileWarning& warning, size_t seed = 0)
{
    return qHashMulti(seed, warning.code, warning.message);
}

// The warning codes.
namespace web_warning {
inline const QString unsupportedElement = QStringLiteral("web_unsupported_element");
inline const QString unsupportedValue = QStringLiteral("web_unsupported_value");
inline const QString resultLimit = QStringLiteral("web_result_limit");
inline const QString noopAction = QStringLiteral("web_noop_action");
inline const QString scriptedLoop = QStringLiteral("web_scripted_loop");
inline const QString frozenRead = QStringLiteral("web_frozen_read");
inline const QString innerPageScroller = QStringLiteral("web_inner_page_scroller");
inline const QString duplicateId = QStringLiteral("web_duplicate_id");
} // namespace web_warning

} // namespace quorl
