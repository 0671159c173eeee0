#pragma once

// Inline data of the "data" scheme: "data:[<media type>][;base64],<data>". The media type is
// what stands before the first ";" (empty when none is written, which means plain text); the
// data is base64 when ";base64" ends the header, else percent-encoded text.
//
// Decoding is budgeted: data whose decoded size would pass `maxBytes` is refused before it is
// decoded. Pure functions; thread-safe.

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorl {

struct DataUriParts {
    // As written, without parameters; empty when the URI gives none.
    QString mediaType;
    bool base64 = false;
    // The encoded text after the first ",".
    QString data;
};

// The header and data of a "data:" URI; nothing when the text has no "," (no data part) or is
// not of the scheme.
[[nodiscard]] std::optional<DataUriParts> splitDataUri(const QString& uri);

// The decoded bytes; nothing when the base64 is malformed or the result would be larger than
// `maxBytes`.
[[nodiscard]] std::optional<QByteArray> decodeDataUri(const DataUriParts& parts, qint64 maxBytes);

} // namespace quorl
