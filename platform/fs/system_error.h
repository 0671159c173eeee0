#pragma once

// The text of a system error number, for the messages of the fs library. Internal to it.

#include <QString>

#include <cstring>

namespace quorl {

inline QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace quorl
