#include "web_render/css_class_names.h"

#include <array>

namespace quorl {

namespace {

bool isReservedClassName(const QString& name)
{
    // The classes the page's fixed rules and scripts look for; "rlock" is the one the page
    // script puts on the document element to lock its scroll. A style class of the same name
    // would take their rules.
    static const std::array<QLatin1String, 12> reserved = {
        QLatin1String("rink"),   QLatin1String("rbtn"),  QLatin1String("rfadein"),
        QLatin1String("rpage"),  QLatin1String("rtap"),  QLatin1String("rctl"),
        QLatin1String("rlock"),  QLatin1String("rexp"),  QLatin1String("rtab"),
        QLatin1String("rfield"), QLatin1String("rseg"),  QLatin1String("rchip")};
    for (const QLatin1String& word : reserved) {
        if (name == word)
            return true;
    }
    return false;
}

std::uint64_t tailsOfLength(int length)
{
    std::uint64_t count = 1;
    for (int i = 0; i < length; ++i)
        count *= 26;
    return count;
}

} // namespace

QString StyleClassNames::next()
{
    for (;;) {
        QString tail(m_length, u'a');
        std::uint64_t rest = m_index;
        for (int position = m_length - 1; position >= 0; --position) {
            tail[position] = QChar(u'a' + static_cast<char16_t>(rest % 26));
            rest /= 26;
        }
        if (++m_index == tailsOfLength(m_length)) {
            ++m_length;
            m_index = 0;
        }
        QString name = QStringLiteral("r") + tail;
        if (!isReservedClassName(name))
            return name;
    }
}

} // namespace quorl
