#pragma once

// The interface speaks English, or Russian when the person's language is Russian: a text written
// beside its code in both languages takes its form here.

#include <QString>
#include <QStringView>

namespace quorl {

// The Russian form when `russian` is set, else the English one.
[[nodiscard]] inline QString inLanguage(bool russian, QStringView english, QStringView russianText)
{
    return (russian ? russianText : english).toString();
}

} // namespace quorl
