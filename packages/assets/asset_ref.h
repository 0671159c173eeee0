#pragma once

// What a media reference written in markup (an image `src`, a video, a sound, a font) points at:
// a file of the project, inline data, a network address, or nothing a published project could
// resolve, with the reason in words for the user.
//
// Immutable values; the only way to make one is QuorlAssetRef::parse. Thread-safe.

#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace quorl {

// A file inside the project folder.
struct QuorlProjectAsset {
    // Project-relative, "/"-separated, without a leading "/".
    QString path;

    // The address under which the site renderer and the web preview serve the file: "/" and the
    // path, each segment percent-encoded, so that a server decoding the address finds this file
    // ("%2e%2e" in a file name stays a name and never becomes "..").
    [[nodiscard]] QString url() const;
    [[nodiscard]] QString extension() const;
};

// Inline data of the "data" scheme.
struct QuorlInlineAsset {
    QUrl uri;
};

// An "http" or "https" address; a reference that began with "//" is stored with "https:" in front.
struct QuorlNetworkAsset {
    QUrl uri;
};

// A reference that can never resolve in a published project.
struct QuorlInvalidAsset {
    // The parameter exactly as written, untrimmed (the empty text for an absent value).
    QString raw;
    // A Russian sentence fragment for the user, without a final full stop; callers quote it.
    QString reason;
};

class QuorlAssetRef {
public:
    using Kind =
        std::variant<QuorlProjectAsset, QuorlInlineAsset, QuorlNetworkAsset, QuorlInvalidAsset>;

    // Classifies a parameter value; an absent value counts as the empty text.
    [[nodiscard]] static QuorlAssetRef parse(const std::optional<QString>& text);

    const Kind& kind() const { return m_kind; }
    // The reference as that kind, or null when it is another kind.
    template <class T> const T* as() const { return std::get_if<T>(&m_kind); }

    // QuorlProjectAsset(path), QuorlNetworkAsset(uri), QuorlInlineAsset(scheme),
    // QuorlInvalidAsset("raw": reason).
    [[nodiscard]] QString toDebugString() const;

private:
    explicit QuorlAssetRef(Kind kind)
        : m_kind(std::move(kind))
    {}

    Kind m_kind;
};

} // namespace quorl
