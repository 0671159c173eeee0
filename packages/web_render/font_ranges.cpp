/*
 * Cuts the Unicode code points into named chunks and writes each as text for a CSS "unicode-range"
 * descriptor. Seven chunks are listed by hand, and a last one is worked out as the gaps between
 * them, so that every code point except the surrogates falls into some chunk. The chunks and their
 * texts are each made on first use and kept for the life of the process, in the same order, so an
 * index into one list fits the other.
 */
#include "web_render/font_ranges.h"

#include <QStringList>

#include <algorithm>

namespace quorl {

namespace {

using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Pads to four digits but cuts nothing: 0x131 gives "0131" and 0x10FFFF gives "10FFFF".
QString hexCodePoint(std::uint32_t codePoint)
{
    return QString::number(codePoint, 16).toUpper().rightJustified(4, u'0');
}

// Every code point up to U+10FFFF that none of the chunks covers, surrogates left out.
Ranges restOf(const std::vector<WebFontRange>& chunks)
{
    Ranges covered;
    for (const WebFontRange& chunk : chunks)
        covered.insert(covered.end(), chunk.ranges.begin(), chunk.ranges.end());
    // The surrogates are entered as covered, which keeps them out of the gaps.
    covered.emplace_back(0xD800, 0xDFFF);
    // The sweep below finds gaps only when the ranges come in ascending order; the chunks
    // themselves overlap and are not sorted among each other.
    std::sort(covered.begin(), covered.end());
    Ranges rest;
    std::uint32_t next = 0;
    for (const auto& [first, last] : covered) {
        if (first > next)
            rest.emplace_back(next, first - 1);
        // The maximum matters for a range inside an earlier one: after 2000-206F, latin-ext's 2020
        // must not pull `next` back to 2021.
        next = std::max(next, last + 1);
    }
    if (next <= 0x10FFFF)
        rest.emplace_back(next, 0x10FFFF);
    return rest;
}

std::vector<WebFontRange> makeRanges()
{
    std::vector<WebFontRange> chunks = {
        {QStringLiteral("latin"),
         {{0x0000, 0x00FF}, {0x0131, 0x0131}, {0x0152, 0x0153}, {0x02BB, 0x02BC},
          {0x02C6, 0x02C6}, {0x02DA, 0x02DA}, {0x02DC, 0x02DC}, {0x0304, 0x0304},
          {0x0308, 0x0308}, {0x0329, 0x0329}, {0x2000, 0x206F}, {0x2074, 0x2074},
          {0x20A0, 0x20C0}, {0x2122, 0x2122}, {0x2191, 0x2191}, {0x2193, 0x2193},
          {0x2212, 0x2212}, {0x2215, 0x2215}, {0xFEFF, 0xFEFF}, {0xFFFD, 0xFFFD}}},
        {QStringLiteral("latin-ext"),
         {{0x0100, 0x02BA},
          {0x02BD, 0x02C5},
          {0x02C7, 0x02CC},
          {0x02CE, 0x02D7},
          {0x02DD, 0x02FF},
          {0x0304, 0x0304},
          {0x0308, 0x0308},
          {0x0329, 0x0329},
          {0x1D00, 0x1DBF},
          {0x1E00, 0x1E9F},
          {0x1EF2, 0x1EFF},
          {0x2020, 0x2020},
          {0x2113, 0x2113},
          {0x2C60, 0x2C7F},
          {0xA720, 0xA7FF}}},
        {QStringLiteral("cyrillic"),
         {{0x0301, 0x0301},
          {0x0400, 0x045F},
          {0x0490, 0x0491},
          {0x04B0, 0x04B1},
          {0x2116, 0x2116}}},
        {QStringLiteral("cyrillic-ext"),
         {{0x0460, 0x052F},
          {0x1C80, 0x1C88},
          {0x20B4, 0x20B4},
          {0x2DE0, 0x2DFF},
          {0xA640, 0xA69F},
          {0xFE2E, 0xFE2F}}},
        {QStringLiteral("greek"), {{0x0370, 0x03FF}}},
        {QStringLiteral("greek-ext"), {{0x1F00, 0x1FFF}}},
        {QStringLiteral("symbols"), {{0x2190, 0x27BF}}},
    };
    // Worked out before "rest" itself joins the list. The first gap is the single code point 02CD,
    // between latin-ext's 02C7-02CC and 02CE-02D7.
    Ranges rest = restOf(chunks);
    chunks.push_back({QStringLiteral("rest"), std::move(rest)});
    return chunks;
}

} // namespace

QString WebFontRange::css() const
{
    QStringList parts;
    for (const auto& [first, last] : ranges) {
        QString part = QStringLiteral("U+") + hexCodePoint(first);
        if (last != first)
            part += u'-' + hexCodePoint(last);
        parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

const std::vector<WebFontRange>& webFontRanges()
{
    static const std::vector<WebFontRange> ranges = makeRanges();
    return ranges;
}

const std::vector<QString>& webFontRangesCss()
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> out;
        for (const WebFontRange& range : webFontRanges())
            out.push_back(range.css());
        return out;
    }();
    return texts;
}

} // namespace quorl
