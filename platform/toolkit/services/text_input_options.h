#pragma once

// Options a text field hands to the platform's text input: the keyboard it wants, automatic
// capitalisation and punctuation, and how a length limit is enforced.

namespace tk {

// Which words the keyboard starts in upper case.
enum class TextCapitalization { none, words, sentences, characters };

// Whether typing "--" becomes a dash.
enum class SmartDashesType { disabled, enabled };

// Whether straight quotes become typographic ones.
enum class SmartQuotesType { disabled, enabled };

// When a field's maximum length cuts the text: never, at once, or after an input method's
// composition ends (so a word being composed is not cut halfway).
enum class MaxLengthEnforcement { none, enforced, truncateAfterCompositionEnds };

// The keyboard a field asks for.
struct TextInputType {
    enum class Kind {
        text,
        multiline,
        number,
        phone,
        datetime,
        emailAddress,
        url,
        visiblePassword,
        name,
        streetAddress,
        none,
        webSearch,
        twitter
    };

    Kind kind = Kind::text;
    // For `number`: whether the keyboard offers a sign and a decimal point.
    bool isSigned = false;
    bool isDecimal = false;

    static constexpr TextInputType numberWithOptions(bool isSigned, bool isDecimal)
    {
        return {Kind::number, isSigned, isDecimal};
    }

    friend constexpr bool operator==(const TextInputType&, const TextInputType&) = default;
};

} // namespace tk
