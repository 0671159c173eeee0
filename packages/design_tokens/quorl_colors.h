/*
 * Keeps each colour's name, dark value and light value on one row of QUORL_COLOR_TOKENS, from
 * which the struct's fields, both palettes and the token map are generated. A user of the list
 * passes a macro taking those three arguments, and the list applies it to each row. Row order
 * therefore fixes the field order, the initialiser order and the order of the map. Values are
 * written as 0xAARRGGBB, so 0x1F9B8AFB is the colour 9B8AFB at alpha 31 of 255. Callers read a
 * field from dark() or light(), or get texts from toTokenMap(), which formats them with hex().
 */
#pragma once

// The editor's two palettes of named colours. Every native editor view takes its colours from the
// palette of its editor theme; the editor's markup screens receive the same palette as a map of
// token names to "#AARRGGBB" texts. Only the two constant palettes exist.
//
// Immutable values; any thread.

#include "toolkit/foundation/color.h"

#include <QString>

#include <utility>
#include <vector>

namespace quorl {

// Field name, dark value, light value, in the palette's order. `canvas` is the one colour the
// token map leaves out.
#define QUORL_COLOR_TOKENS(X)                                                                      \
    X(backgroundPage, 0xFF0E0826, 0xFFEEECF6)                                                      \
    X(backgroundSurface, 0xFF15102E, 0xFFF6F4FC)                                                   \
    X(backgroundElevated, 0xFF1B1539, 0xFFFFFFFF)                                                  \
    X(backgroundHover, 0x0F9B8AFB, 0x126D3BF5)                                                     \
    X(backgroundActive, 0x1F9B8AFB, 0x1F6D3BF5)                                                    \
    X(canvas, 0xFFF4F4FB, 0xFFEEECF8)                                                              \
    X(border, 0xFF2A2447, 0xFFE0DBF2)                                                              \
    X(borderSoft, 0x1A9B8AFB, 0x1F6D3BF5)                                                          \
    X(borderFocus, 0xFF9B8AFB, 0xFF6D3BF5)                                                         \
    X(textPrimary, 0xFFC5C0DE, 0xFF383054)                                                         \
    X(textSecondary, 0xFFBAB5D6, 0xFF4A4268)                                                       \
    X(textMuted, 0x8CEBE9FE, 0xFF625C85)                                                           \
    X(textFaint, 0x6BEBE9FE, 0xFF8A85A8)                                                           \
    X(primary, 0xFF9B8AFB, 0xFF6D3BF5)                                                             \
    X(primaryPressed, 0xFF6938EF, 0xFF5A28DC)                                                      \
    X(primaryUnfocused, 0xFF36345E, 0xFF7E7899)                                                    \
    X(primarySoft, 0x1A9B8AFB, 0x1F6D3BF5)                                                         \
    X(onPrimary, 0xFFFFFFFF, 0xFFFFFFFF)                                                           \
    X(accent, 0xFF29C467, 0xFF34C759)                                                              \
    X(accentSoft, 0x1F29C467, 0x2634C759)                                                          \
    X(accentPressed, 0xFF1FA554, 0xFF248A3D)                                                       \
    X(onAccent, 0xFFFFFFFF, 0xFFFFFFFF)                                                            \
    X(warning, 0xFFF5A524, 0xFFFF9500)                                                             \
    X(warningPressed, 0xFFD08A12, 0xFFB23C00)                                                      \
    X(warningSoft, 0x1FF5A524, 0x26FF9500)                                                         \
    X(error, 0xFFE35B5B, 0xFFFF3B30)                                                               \
    X(errorPressed, 0xFFC94545, 0xFFD70015)                                                        \
    X(errorSoft, 0x1FE35B5B, 0x26FF3B30)                                                           \
    X(success, 0xFF10B981, 0xFF059669)                                                             \
    X(successSoft, 0x1F10B981, 0x26059669)                                                         \
    X(proBackground, 0x24F5A524, 0x26FF9500)                                                       \
    X(proText, 0xFFFCD34D, 0xFFC93400)                                                             \
    X(proBorder, 0xFF7C2D12, 0xFFFFD8A8)                                                           \
    X(icon, 0xFFC5C0DE, 0xFF383054)                                                                \
    X(iconMuted, 0xFF7A5AF8, 0xFF6D3BF5)                                                           \
    X(scrim, 0xB8080412, 0x66120C28)                                                               \
    X(shadowPop, 0x73000000, 0x29120C28)                                                           \
    X(shadowLift, 0x38000000, 0x0F17112E)                                                          \
    X(shadowFocus, 0x579B8AFB, 0x576D3BF5)                                                         \
    X(heroCard, 0x1FFFFFFF, 0x1FFFFFFF)                                                            \
    X(heroBorder, 0x38FFFFFF, 0x38FFFFFF)                                                          \
    X(heroMuted, 0xB3FFFFFF, 0xB3FFFFFF)                                                           \
    X(gradPrimaryFrom, 0xFF6938EF, 0xFF6D3BF5)                                                     \
    X(gradPrimaryTo, 0xFF9B8AFB, 0xFF9B7BFF)

// A plain aggregate with one tk::Color member per row, 44 with `canvas`, and no constructor, so
// dark() and light() can fill it with designated initialisers. A new colour needs only a row in
// the list: the field, both values and the map entry follow from it, and the entry count of 43
// that the tests check goes up with it. Renaming a row also renames the key that toTokenMap()
// hands out, since the key is the field's name turned into text.
struct QuorlColors {
// Uses the name alone: X(border, 0xFF2A2447, 0xFFE0DBF2) becomes `tk::Color border;`, and the two
// values are dropped here, to be picked up by the palette macros.
#define QUORL_COLOR_FIELD(name, dark, light) tk::Color name;
    QUORL_COLOR_TOKENS(QUORL_COLOR_FIELD)
#undef QUORL_COLOR_FIELD

    static const QuorlColors& dark();
    // Like dark(), returns a reference to one object that lives until the program ends, so its
    // address may be kept; QuorlEditorTheme does so.
    static const QuorlColors& light();

    // Token name to "#AARRGGBB", in palette order, without `canvas`: 43 entries.
    [[nodiscard]] std::vector<std::pair<QString, QString>> toTokenMap() const;
    // "#" and the colour's eight hex digits, upper case.
    [[nodiscard]] static QString hex(tk::Color color);

    // Compares field by field, `canvas` included, so two separate objects with the same colours
    // are equal. QuorlEditorTheme differs: it compares addresses.
    friend bool operator==(const QuorlColors&, const QuorlColors&) = default;
};

} // namespace quorl
