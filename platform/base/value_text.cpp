#include "base/value_text.h"

#include "base/number_text.h"
#include "base/value.h"
#include "base/value_map.h"

#include <unordered_set>
#include <variant>

namespace quorl {

namespace {

QString zeroPadded(std::uint64_t number, int width)
{
    return QString::number(number).rightJustified(width, QLatin1Char('0'));
}

// Hours, then minutes, seconds and microseconds padded to 2, 2 and 6 digits: "1:02:03.000004",
// "-0:00:00.500000".
QString durationToText(Duration duration)
{
    const bool negative = duration.microseconds < 0;
    // Unsigned, so that the most negative duration has a magnitude too.
    std::uint64_t rest = negative ? std::uint64_t(0) - std::uint64_t(duration.microseconds)
                                  : std::uint64_t(duration.microseconds);
    const std::uint64_t micros = rest % 1000000;
    rest /= 1000000;
    const std::uint64_t seconds = rest % 60;
    rest /= 60;
    const std::uint64_t minutes = rest % 60;
    const std::uint64_t hours = rest / 60;
    return (negative ? QStringLiteral("-") : QString()) + QString::number(hours) +
           QLatin1Char(':') + zeroPadded(minutes, 2) + QLatin1Char(':') + zeroPadded(seconds, 2) +
           QLatin1Char('.') + zeroPadded(micros, 6);
}

// Writes values into one text without recursion, so that deeply nested collections cannot
// exhaust the stack. A collection that is already open further up is written as "[...]" or
// "{...}"; one that merely appears twice side by side is written in full both times.
class TextWriter {
public:
    QString write(const Value& value)
    {
        writeOrOpen(value);
        while (!m_open.empty())
            step();
        return std::move(m_out);
    }

private:
    struct OpenList {
        ListRef list;
        std::size_t next = 0;
    };
    // A map walks its slots: key 0, value 0, key 1, value 1, ...
    struct OpenMap {
        MapRef map;
        std::size_t nextSlot = 0;
    };
    using Open = std::variant<OpenList, OpenMap>;

    void writeOrOpen(const Value& value)
    {
        switch (value.type()) {
        case Value::Type::Null:
            m_out += u"null";
            return;
        case Value::Type::Bool:
            m_out += value.toBool() ? u"true" : u"false";
            return;
        case Value::Type::Int:
            m_out += intToText(value.toInt());
            return;
        case Value::Type::Double:
            m_out += doubleToText(value.toDouble());
            return;
        case Value::Type::String:
            m_out += value.toString();
            return;
        case Value::Type::Duration:
            m_out += durationToText(value.toDuration());
            return;
        case Value::Type::Host:
            m_out += value.toHost()->toText();
            return;
        case Value::Type::List:
            openList(value.toList());
            return;
        case Value::Type::Map:
            openMap(value.toMap());
            return;
        }
    }

    void openList(const ListRef& list)
    {
        if (!m_openIdentities.insert(list.get()).second) {
            m_out += u"[...]";
            return;
        }
        m_out += u'[';
        m_open.emplace_back(OpenList{list});
    }

    void openMap(const MapRef& map)
    {
        if (!m_openIdentities.insert(map.get()).second) {
            m_out += u"{...}";
            return;
        }
        m_out += u'{';
        m_open.emplace_back(OpenMap{map});
    }

    // Writes the next piece of the innermost open collection, or closes it. Whatever is written
    // may open a new collection, which invalidates references into m_open, so each branch is
    // done with its frame before it writes.
    void step()
    {
        if (auto* open = std::get_if<OpenList>(&m_open.back())) {
            if (open->next == open->list->size()) {
                close(open->list.get(), u']');
                return;
            }
            const std::size_t index = open->next++;
            const ListRef list = open->list;
            if (index > 0)
                m_out += u", ";
            writeOrOpen((*list)[index]);
            return;
        }
        auto& open = std::get<OpenMap>(m_open.back());
        const std::size_t slot = open.nextSlot++;
        const MapRef map = open.map;
        if (slot == 2 * map->size()) {
            close(map.get(), u'}');
            return;
        }
        const ValueMap::Entry& entry = map->at(slot / 2);
        if (slot % 2 == 0) {
            if (slot > 0)
                m_out += u", ";
            writeOrOpen(entry.first);
        } else {
            m_out += u": ";
            writeOrOpen(entry.second);
        }
    }

    void close(const void* identity, char16_t bracket)
    {
        m_out += bracket;
        m_openIdentities.erase(identity);
        m_open.pop_back();
    }

    QString m_out;
    std::vector<Open> m_open;
    std::unordered_set<const void*> m_openIdentities;
};

} // namespace

QString valueToText(const Value& value)
{
    if (value.isString())
        return value.toString();
    return TextWriter().write(value);
}

} // namespace quorl
