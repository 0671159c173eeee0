#pragma once

// The reads every element builder shares, on top of QuorlParams: enumerations with the builder's
// own default for an absent name, lengths with units (reported when they do not read), insets
// and constraints resolved in a length scope, alignments, decorations, text styles, the built
// children of a multi-child element and the empty box. A builder reads its parameters only
// through these and QuorlParams, so every element treats a bad value the same way: reported
// through the parameter-coerced hook, then the default, the parser's fallback or nothing.
//
// Free functions over values; engine thread only (they run during builds).

#include "render/quorl_params.h"
#include "render/values/lengths.h"

#include "toolkit/foundation/alignment.h"
#include "toolkit/foundation/box_constraints.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/view.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace quorl {

class QuorlElement;
using QuorlElementRef = std::shared_ptr<QuorlElement>;

namespace builderReads {

// The name under the key through `parser`; nothing when absent (a present name the parser does
// not know takes the parser's fallback).
template <class E>
[[nodiscard]] std::optional<E> optionalEnum(const QuorlParams& params, const QString& key,
                                            E (*parser)(QStringView))
{
    if (auto name = params.get<QString>(Value(key)))
        return parser(*name);
    return std::nullopt;
}

// The same with the builder's default for an absent name.
template <class E>
[[nodiscard]] E enumOr(const QuorlParams& params, const QString& key, E (*parser)(QStringView),
                       E absent)
{
    return optionalEnum(params, key, parser).value_or(absent);
}

// The length under the key; nothing when absent or unreadable (not reported: see reportLengths).
[[nodiscard]] OptionalLength length(const QuorlParams& params, const QString& key);
// The lengths under the keys, each reported when present but unreadable.
[[nodiscard]] std::vector<OptionalLength> reportedLengths(const QuorlParams& params,
                                                          const std::vector<QString>& keys);

// The nested object under the key, or null.
[[nodiscard]] QuorlParamsRef object(const QuorlParams& params, const QString& key);

// The insets object under the key resolved in the scope (none: pixel sides only); nothing when
// absent.
[[nodiscard]] std::optional<tk::EdgeInsets> insets(const QuorlParams& params, const QString& key,
                                                   const QuorlLengthScope* scope = nullptr);
// The non-pixel lengths inside the insets object under the key, to give them a scope.
[[nodiscard]] std::vector<OptionalLength> insetsLengths(const QuorlParams& params,
                                                        const QString& key);
// The constraints object under the key resolved in the scope; nothing when absent.
[[nodiscard]] std::optional<tk::BoxConstraints>
constraints(const QuorlParams& params, const QString& key, const QuorlLengthScope* scope);
// The four limits of the constraints object under the key when it has no form name.
[[nodiscard]] std::vector<OptionalLength> constraintsLengths(const QuorlParams& params,
                                                             const QString& key);

// The alignment under the key; nothing when absent.
[[nodiscard]] std::optional<tk::AlignmentGeometry> alignment(const QuorlParams& params,
                                                             const QString& key);
// The decoration object under the key; null when absent. Throws QuorlBuildFailure on a type error
// inside it (gradient stops that are not numbers).
[[nodiscard]] tk::DecorationPtr decoration(const QuorlParams& params, const QString& key);
// The style object under the key; nothing when absent.
[[nodiscard]] std::optional<tk::TextStyle> textStyle(const QuorlParams& params, const QString& key);

// A box of width 0 and height 0 without a child: what an element shows when it has nothing to
// show, and what stands in for a missing child where the view needs one.
[[nodiscard]] tk::ViewPtr emptyBox(tk::KeyPtr key = {});
[[nodiscard]] tk::ViewPtr childOrEmptyBox(const tk::ViewPtr& child);

} // namespace builderReads
} // namespace quorl
