#pragma once

// CompileWarning: a problem a compiled page can live with, for the author: a snake_case code and
// a message, and where it arose. Two warnings are equal when their code and message are: the
// place of the first one is kept.

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <utility>

namespace quorl {

struct CompileWarning {
    CompileWarning() = default;
    CompileWarning(QString code, QString message, QString location = {})
        : code(std::move(code))
        , message(std::move(message))
        , location(std::move(location))
    {}

    QString code;
    QString message;
    // The source path and offset of the element being compiled when the warning arose, as the
    // parser gave them; empty and -1 for a warning of the page as a whole.
    QString sourcePath;
    std::int64_t sourceOffset = -1;
    // "file:line" (or the file alone) once the site has placed the warning in its project.
    QString location;

    friend bool operator==(const CompileWarning& a, const CompileWarning& b)
    {
        return a.code == b.code && a.message == b.message;
    }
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
inline const QString staticControl = QStringLiteral("web_static_control");
} // namespace web_warning

} // namespace quorl
