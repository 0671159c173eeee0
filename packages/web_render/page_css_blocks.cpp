/*
 * Joins the CSS blocks a page needs, picked by a plain text search for their marks. The table in
 * fixedBlocks pairs marks with rules, and its order gives both the bit a block has in the found
 * set and its place in the output. pageCssBlocks walks the joined page text once, sets the bits of
 * the marks it meets, then writes the chosen blocks in table order and the Markdown look behind
 * them. The tables are built on the first call and only read afterwards.
 */
#include "web_render/page_css_blocks.h"

#include "web_render/markdown_look.h"

#include <array>
#include <bit>
#include <cstdint>
#include <utility>

namespace quorl {

namespace {

// (mark, css): the block is needed when the page's HTML, script or rules hold the mark.
const std::array<std::pair<QString, QString>, 14>& fixedBlocks()
{
    // The scan relies on the shape of these marks: each starts with "r" or "q", has at least two
    // letters, and its second letter is ASCII, because that letter indexes a table of 128 entries.
    // The entry count is part of the array type, so a new block must raise it here, in the return
    // type and in pageCssBlocks. A count larger than the list would leave empty marks, whose first
    // letters are read below. A mark may begin with another one: "rctl-cb" also holds "rctl", so a
    // page with a check box gets the shared control rules too.
    static const std::array<std::pair<QString, QString>, 14> blocks = {{
        // A segment that can be chosen: on the secondary container while pressed, with its
        // check mark.
        {QStringLiteral("rseg"),
         QStringLiteral(".rseg-check { margin-right: .25em; }\n"
                        "[aria-pressed=\"false\"] > .rseg-check { display: none; }\n"
                        ".rseg { background: transparent; }\n"
                        ".rseg[aria-pressed=\"true\"] { background: var(--secondaryContainer, "
                        "#e8def8); }\n"
                        ".rseg:focus-visible { outline: 2px solid var(--primary, #6750a4); "
                        "outline-offset: -2px; }\n")},
        // A chip that toggles: outlined, or on its own background, until it is pressed; then on
        // the secondary container with its check. A chip's colours of its own come as
        // "--rchip-on" (chosen) and "--rchip-off" with "--rchip-line: none" (not chosen).
        {QStringLiteral("rchip"),
         QStringLiteral(
             ".rchip { border: none; background: var(--rchip-off, transparent); color: "
             "var(--onSurfaceVariant, #49454f); outline: var(--rchip-line, 1px solid "
             "var(--outlineVariant, #cac4d0)); outline-offset: -1px; }\n"
             ".rchip[aria-pressed=\"true\"] { background: var(--rchip-on, "
             "var(--secondaryContainer, #e8def8)); color: var(--onSecondaryContainer, #1d192b); "
             "outline: none; }\n"
             ".rchip:focus-visible { outline: 2px solid var(--primary, #6750a4); outline-offset: "
             "2px; }\n"
             "[aria-pressed=\"false\"] > .rchip-check { display: none; }\n")},
        {QStringLiteral("rexp"),
         QStringLiteral("details.rexp > summary { list-style: none; cursor: pointer; }\n"
                        "details.rexp > summary::-webkit-details-marker { display: none; }\n"
                        "details.rexp[open] > summary > .rexp-chev { transform: rotate(180deg); "
                        "}\n")},
        {QStringLiteral("rctl"),
         QStringLiteral(
             ".rctl { position: relative; display: inline-flex; align-items: center; "
             "justify-content: center; flex-shrink: 0; vertical-align: middle; --rctl-active: "
             "var(--primary, #6750a4); --rctl-check: var(--onPrimary, #ffffff); --rctl-border: "
             "#49454F; --rctl-border-w: 2px; --rctl-radius: 2px; }\n"
             ".rctl-in { position: absolute; inset: 0; width: 100%; height: 100%; margin: 0; "
             "padding: 0; opacity: 0; cursor: inherit; }\n"
             ".rctl-box { pointer-events: none; }\n"
             ".rctl-in:focus-visible ~ .rctl-box { outline: 2px solid var(--rctl-active); "
             "outline-offset: 3px; }\n"
             ".rctl-dis { --rctl-active: #a3a2a3; --rctl-border: #a3a2a3; --rctl-check: #F7F0F7; "
             "}\n")},
        {QStringLiteral("rctl-cb"),
         QStringLiteral(
             ".rctl-cb, .rctl-rd { width: var(--rctl-extent, 48px); height: var(--rctl-extent, "
             "48px); }\n"
             ".rctl-cb > .rctl-box { width: 18px; height: 18px; box-sizing: border-box; "
             "border-radius: var(--rctl-radius); border: var(--rctl-border-w) solid "
             "var(--rctl-border); display: grid; place-items: center; }\n"
             ".rctl-cb.rctl-on > .rctl-box, .rctl-cb.rctl-mix > .rctl-box, .rctl-cb > "
             ".rctl-in:checked ~ .rctl-box, .rctl-cb > .rctl-in:indeterminate ~ .rctl-box { "
             "background: var(--rctl-active); border-color: var(--rctl-active); }\n"
             ".rctl-cb > .rctl-box::after { content: \"\"; width: 5px; height: 9px; margin-top: "
             "-2px; border: solid var(--rctl-check); border-width: 0 2px 2px 0; transform: "
             "rotate(45deg); opacity: 0; }\n"
             ".rctl-cb.rctl-on > .rctl-box::after, .rctl-cb > .rctl-in:checked ~ .rctl-box::after "
             "{ opacity: 1; }\n"
             ".rctl-cb.rctl-mix > .rctl-box::after, .rctl-cb > .rctl-in:indeterminate ~ "
             ".rctl-box::after { width: 10px; height: 0; margin: 0; border-width: 0 0 2px 0; "
             "transform: none; opacity: 1; }\n")},
        {QStringLiteral("rctl-rd"),
         QStringLiteral(".rctl-rd > .rctl-box { width: 18px; height: 18px; box-sizing: border-box; "
                        "border-radius: 50%; border: var(--rctl-border-w) solid "
                        "var(--rctl-border); display: grid; place-items: center; }\n"
                        ".rctl-rd.rctl-on > .rctl-box, .rctl-rd > .rctl-in:checked ~ .rctl-box { "
                        "border-color: var(--rctl-active); }\n"
                        ".rctl-rd > .rctl-box::after { content: \"\"; width: 10px; height: 10px; "
                        "border-radius: 50%; background: var(--rctl-active); opacity: 0; }\n"
                        ".rctl-rd.rctl-on > .rctl-box::after, .rctl-rd > .rctl-in:checked ~ "
                        ".rctl-box::after { opacity: 1; }\n")},
        {QStringLiteral("rctl-sw"),
         QStringLiteral(
             ".rctl-sw { width: 52px; height: 32px; }\n"
             ".rctl-sw > .rctl-box { width: 52px; height: 32px; border-radius: 16px; position: "
             "relative; box-sizing: border-box; border: 2px solid var(--rctl-track-border, "
             "#79747E); background: var(--rctl-track, #E6E0E9); }\n"
             ".rctl-sw.rctl-on > .rctl-box, .rctl-sw > .rctl-in:checked ~ .rctl-box { background: "
             "var(--rctl-track-on, var(--rctl-active)); border-color: transparent; }\n"
             ".rctl-sw > .rctl-box::after { content: \"\"; position: absolute; top: 6px; left: "
             "6px; width: 16px; height: 16px; border-radius: 50%; background: "
             "var(--rctl-thumb-off, #79747E); }\n"
             ".rctl-sw.rctl-on > .rctl-box::after, .rctl-sw > .rctl-in:checked ~ .rctl-box::after "
             "{ top: 2px; left: 22px; width: 24px; height: 24px; background: var(--rctl-thumb-on, "
             "var(--rctl-check)); box-shadow: 0 1px 3px rgba(0,0,0,0.3); }\n"
             ".rctl-sw.rctl-dis { --rctl-track: #F3F2F3; --rctl-track-border: #D9D8D9; "
             "--rctl-track-on: #dbdbdb; --rctl-thumb-off: #A8A3AA; --rctl-thumb-on: #fafafa; }\n")},
        {QStringLiteral("rctl-cs"),
         QStringLiteral(
             ".rctl-cs { width: 51px; height: 31px; }\n"
             ".rctl-cs > .rctl-box { width: 51px; height: 31px; border-radius: 16px; position: "
             "relative; background: var(--rctl-track, #e9e9ea); }\n"
             ".rctl-cs.rctl-on > .rctl-box, .rctl-cs > .rctl-in:checked ~ .rctl-box { background: "
             "var(--rctl-track-on, #34c759); }\n"
             ".rctl-cs > .rctl-box::after { content: \"\"; position: absolute; top: 2px; left: "
             "2px; width: 27px; height: 27px; border-radius: 50%; background: #ffffff; box-shadow: "
             "0 2px 4px rgba(0,0,0,0.25); }\n"
             ".rctl-cs.rctl-on > .rctl-box::after, .rctl-cs > .rctl-in:checked ~ .rctl-box::after "
             "{ left: 22px; }\n"
             ".rctl-cs.rctl-dis { --rctl-track: #dbdbdb; --rctl-track-on: #dbdbdb; }\n")},
        {QStringLiteral("rctl-sl"),
         QStringLiteral(
             ".rctl-sl { width: 100%; height: 20px; }\n"
             ".rctl-sl > .rctl-box { width: 100%; height: 4px; border-radius: 2px; position: "
             "relative; background: var(--rctl-rail, #e3dce4); }\n"
             ".rctl-sl .rctl-fill { position: absolute; left: 0; top: 0; height: 4px; "
             "border-radius: 2px; background: var(--rctl-active); width: calc((var(--rctl-val, 0) "
             "- var(--rctl-min, 0)) / var(--rctl-span, 1) * 100%); }\n"
             ".rctl-sl .rctl-knob { position: absolute; top: 50%; width: 20px; height: 20px; "
             "border-radius: 50%; background: var(--rctl-thumb-on, var(--rctl-active)); left: "
             "calc((var(--rctl-val, 0) - var(--rctl-min, 0)) / var(--rctl-span, 1) * 100%); "
             "transform: translate(-50%, -50%); }\n"
             ".rctl-sl.rctl-dis { --rctl-active: #a8a3aa; --rctl-rail: #e3dce4; --rctl-thumb-on: "
             "#a8a3aa; }\n")},
        {QStringLiteral("rfield"),
         QStringLiteral(
             ".rfield::placeholder { color: var(--rfield-ph-c, inherit); font-size: "
             "var(--rfield-ph-s, inherit); font-weight: var(--rfield-ph-w, inherit); opacity: 1; "
             "}\n"
             ".rfield:focus { box-shadow: var(--rfield-focus, none); }\n"
             ".rfield-box:focus-within { box-shadow: var(--rfield-focus, none); }\n"
             ".rfield:disabled { color: var(--textMuted, rgba(0,0,0,0.38)); }\n"
             ".rfield-err { box-shadow: var(--rfield-error, inset 0 0 0 1px var(--error, #B3261E)) "
             "!important; }\n"
             "[data-quorl-label] { top: 24px; font-size: var(--text-bodyLarge-size, 16px); "
             "line-height: 24px; color: var(--textMuted, #6B7280); }\n"
             ".rfield-lab:focus ~ [data-quorl-label], .rfield-lab:not(:placeholder-shown) ~ "
             "[data-quorl-label], [data-quorl-label][style*=\"--rfield-lab-up\"] { top: 8px; "
             "font-size: 12px; line-height: 16px; }\n"
             ".rfield-lab:not(:focus)::placeholder { color: transparent; }\n")},
        {QStringLiteral("rbtn"),
         QStringLiteral("button.rbtn { position: relative; }\n"
                        "button.rbtn::after { content: \"\"; position: absolute; inset: 0; "
                        "border-radius: inherit; background: currentColor; opacity: 0; transition: "
                        "opacity .15s; pointer-events: none; }\n"
                        "button.rbtn:not(:disabled):hover::after { opacity: .08; }\n"
                        "button.rbtn:not(:disabled):focus-visible::after { opacity: .12; }\n"
                        "button.rbtn:not(:disabled):active::after { opacity: .12; }\n")},
        {QStringLiteral("quorl-spin"),
         QStringLiteral("@keyframes quorl-spin { to { transform: rotate(360deg); } }\n")},
        {QStringLiteral("quorl-progress"),
         QStringLiteral("@keyframes quorl-progress { from { left: -40%; } to { left: 100%; } }\n")},
        {QStringLiteral("rfadein"),
         QStringLiteral("@keyframes quorl-fade-in { from { opacity: 0; } to { opacity: 1; } }\n"
                        ".rfadein { animation: quorl-fade-in .3s ease both; }\n")},
    }};
    return blocks;
}

} // namespace

// The search does not parse anything: a mark counts wherever its letters stand, in a class list,
// in a script string or in plain prose. A chance hit costs the page a few unused rules, while a
// block whose mark is in none of the three texts is left out.
QString pageCssBlocks(const QString& html, const QString& script, const QString& pageCss)
{
    // A mark may run across the seams of the three texts, as in one text.
    const QString joined = html + script + pageCss;
    const std::array<std::pair<QString, QString>, 14>& blocks = fixedBlocks();
    // One walk over a long page finds every mark: each starts with "r" or "q", and only there
    // are the marks with the same second letter compared (a page of prose holds an "r" in every
    // other word).
    // The blocks whose mark starts with "r" or "q" and the letter after it, by that letter.
    struct MarkStarts {
        // Indexed by the code of the second letter; each entry is a set of block numbers, one bit
        // a block. Zero means that no mark begins with that pair, which lets the scan pass over
        // most places after two table reads.
        std::array<std::uint16_t, 128> afterR{};
        std::array<std::uint16_t, 128> afterQ{};
    };
    // Built once, from the same static table the reference points to, so the bit numbers here stay
    // in step with the block positions used further down.
    static const MarkStarts starts = [&blocks] {
        MarkStarts table;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const QString& mark = blocks[i].first;
            // Whatever does not start with "r" lands in the "q" table. A mark with a third first
            // letter would therefore be filed under "q" and not be found at its own letter, unless
            // the scan and this choice are both extended.
            auto& byLetter = mark[0] == u'r' ? table.afterR : table.afterQ;
            // Marks that share a second letter are gathered in one entry. For "r" and "c" these
            // are rchip (bit 1) and the six controls from rctl to rctl-sl (bits 3 to 8): 2 + 8 +
            // 16 + 32 + 64 + 128 + 256 = 506.
            byLetter[mark[1].unicode()] |= std::uint16_t(1u << i);
        }
        return table;
    }();
    // With a seventeenth block the shift would run out of the 16 bits and its mark would be lost
    // without notice. The found set, the candidates and the table entries would all have to be
    // widened together.
    static_assert(std::tuple_size_v<std::decay_t<decltype(blocks)>> <= 16,
                  "a mark's block is one bit of the found set");
    std::uint16_t found = 0;
    // One bit for each block, 16383 for the 14 blocks. Reaching this value ends the scan early, as
    // nothing is left to look for.
    const std::uint16_t all = std::uint16_t((1u << blocks.size()) - 1);
    const QStringView text(joined);
    // The loop reads a pair of letters, so it stops one short of the end; the last letter alone
    // cannot begin a mark. It moves on by one letter even after a hit, since marks may overlap in
    // the text. An empty or one-letter text never enters the loop.
    for (qsizetype at = 0; at + 1 < text.size() && found != all; ++at) {
        const char16_t first = text[at].unicode();
        if (first != u'r' && first != u'q')
            continue;
        const char16_t second = text[at + 1].unicode();
        // The tables have 128 entries, so a letter beyond ASCII must be turned away before it is
        // used as an index.
        if (second >= 128)
            continue;
        // Blocks already found are taken out, so a common class name is compared in full only
        // until its first hit. After "rctl-cb" the found set holds 8 + 16 = 24, and the next "rc"
        // tries 506 without those two bits, which is 482. The cast cuts off the high bits that the
        // inversion sets in the wider int.
        std::uint16_t candidates =
            (first == u'r' ? starts.afterR : starts.afterQ)[second] & std::uint16_t(~found);
        if (candidates == 0)
            continue;
        const QStringView rest = text.sliced(at);
        // Each round clears the lowest set bit: 506 becomes 504, then 496. The loop thus runs once
        // for every candidate, not once for every block. It does not stop at a hit, because one
        // place can hold two marks, as "rctl" and "rctl-cb" do.
        for (; candidates != 0; candidates &= std::uint16_t(candidates - 1)) {
            const int i = std::countr_zero(candidates);
            // The comparison is case-sensitive and asks for no word end, so "rsegment" also counts
            // as "rseg". That is also what lets a longer class name bring in the block of its
            // shorter beginning.
            if (rest.startsWith(blocks[std::size_t(i)].first))
                found |= std::uint16_t(1u << i);
        }
    }
    QString out;
    // Going by table order and not by the order of the hits makes the CSS depend on the set of
    // marks alone: two pages that use the same controls in a different order get the same text
    // here. It also keeps the cascade fixed, as later rules win over earlier ones of equal weight.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (found & (1u << i))
            out += blocks[i].second;
    }
    // The Markdown rules are chosen by their own function, which sees the HTML and the script but
    // not the page's own rules.
    out += markdownLookCss(html, script);
    return out;
}

} // namespace quorl
