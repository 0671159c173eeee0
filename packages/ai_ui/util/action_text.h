#pragma once

// Reading the studio's action texts: the argument after a prefix ("open-kit:" + id).

#include <QString>
#include <QStringView>

#include <optional>

namespace quorl {

// The text after `prefix` when `action` starts with it.
[[nodiscard]] inline std::optional<QString> textAfter(const QString& action, QStringView prefix)
{
    if (!action.startsWith(prefix))
        return std::nullopt;
    return action.mid(prefix.size());
}

} // namespace quorl
