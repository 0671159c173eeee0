/*
 * Cuts a sprite sheet into frames with the slicer it holds, writes a strip picture and a JSON file
 * of frame boxes beside the sheet, and answers with markup ready to use. The call checks the path,
 * the file, the slicer and the picture size in that order, and writes only when both outputs are
 * ready in memory. Input it cannot accept and slicer failures become error results, while failed
 * reading, encoding or writing throws ToolError.
 */
#include "mcp_tools/sprite_slice_tool.h"

#include "base/json.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "mcp_tools/md.h"
#include "mcp_tools/picture_files.h"
#include "mcp_tools/tool_args.h"
#include "mcp_tools/tool_set.h"

#include <QFileInfo>

namespace quorl {

namespace {

const QString kSliceTool = u"quorl_sprite_slice"_qs;

QString withoutExtension(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // The dot must lie in the file name and not begin it: "art/hero.png" gives "art/hero", while
    // "art/.hero" and "a.b/hero" stay whole. Without a slash the bound is 0, so ".hero" stays
    // whole too.
    return dot > slash + 1 ? path.first(dot) : path;
}

// Throwing ends the whole call, so when the first of the two writes fails the second is not tried.
void writeOrThrow(const QString& root, const QString& path, const QByteArray& bytes)
{
    if (Result<void> written = writeFileAtomicallyInside(root, path, bytes); !written)
        throw ToolError(written.error().message.toStdString());
}

} // namespace

Value SpriteSlice::toJson(const std::optional<QString>& source) const
{
    auto map = std::make_shared<ValueMap>();
    if (source)
        map->insert(Value(u"source"_qs), Value(*source));
    auto cell = std::make_shared<ValueMap>();
    cell->insert(Value(u"w"_qs), Value(std::int64_t(cellWidth)));
    cell->insert(Value(u"h"_qs), Value(std::int64_t(cellHeight)));
    map->insert(Value(u"cell"_qs), Value(cell));
    ValueList list;
    for (const SpriteFrame& frame : frames) {
        auto entry = std::make_shared<ValueMap>();
        // Four edges in the order left, top, right, bottom, not a position with a size; a reader
        // tells them apart only by their place in the list.
        entry->insert(Value(u"box"_qs),
                      Value::list({Value(std::int64_t(frame.left)), Value(std::int64_t(frame.top)),
                                   Value(std::int64_t(frame.right)),
                                   Value(std::int64_t(frame.bottom))}));
        entry->insert(Value(u"baseline"_qs), Value(std::int64_t(frame.baseline)));
        list.push_back(Value(entry));
    }
    map->insert(Value(u"frames"_qs), Value::list(std::move(list)));
    map->insert(Value(u"scale"_qs), Value(std::int64_t(scale)));
    ValueList notes;
    for (const QString& warning : warnings)
        notes.push_back(Value(warning));
    map->insert(Value(u"warnings"_qs), Value::list(std::move(notes)));
    return Value(map);
}

QString SpriteSlice::markupFor(const QString& src) const
{
    // The strip is one row with a column for each frame. Six frames in cells of 32 by 48 at scale
    // 2 give grid:[6,1] fps:8 filterQuality:none x:0 y:0 w:32 h:48; below scale 2 the
    // filterQuality part is left out.
    return u"*Sprite src:\""_qs + src + u"\" grid:["_qs + QString::number(frames.size()) +
           u",1] fps:8"_qs + (scale >= 2 ? u" filterQuality:none"_qs : QString()) + u" x:0 y:0 w:"_qs +
           QString::number(cellWidth) + u" h:"_qs + QString::number(cellHeight);
}

Value SpriteSliceTool::call(const Value& args) const
{
    const QString path = tool_args::text(args, u"path").value_or(QString()).trimmed();
    if (path.isEmpty())
        return mdErrorResult(kSliceTool + u": give `path` — the sheet to slice."_qs);
    const Result<QString> sheet = resolveInside(m_root, path);
    if (!sheet)
        return mdErrorResult(kSliceTool + u": `"_qs + path + u"` lies outside the project."_qs);
    if (!QFileInfo(*sheet).isFile())
        return mdErrorResult(kSliceTool + u": `"_qs + path + u"` does not exist."_qs);
    if (!m_slicer)
        return mdErrorResult(kSliceTool + u": slicing is not available in this build yet."_qs);
    // The pixel budget is checked (and the picture read) before the slicer sees the bytes.
    if (Result<QImage> picture = readProjectPicture(m_root, path);
        !picture && picture.error().kind == u"picture.too_large")
        return mdErrorResult(kSliceTool + u": "_qs + picture.error().message + u"."_qs);
    Result<QByteArray> bytes = readFileBytes(*sheet);
    if (!bytes)
        throw ToolError(bytes.error().message.toStdString());
    const std::optional<std::int64_t> expect = tool_args::whole(args, u"expect");
    Result<SpriteSlice> slice =
        m_slicer(*bytes, expect ? std::optional<int>(int(*expect)) : std::nullopt);
    if (!slice)
        return mdErrorResult(kSliceTool + u": "_qs + slice.error().message);

    // Both names come from the path as the request gave it, so the answer and the markup show
    // project paths: "art/hero.png" leads to "art/hero.strip.png" and "art/hero.strip.json".
    const QString strip = withoutExtension(path) + u".strip.png"_qs;
    const QString boxes = withoutExtension(path) + u".strip.json"_qs;
    // Encoded before the first write, so a failure here leaves no new file behind.
    Result<QByteArray> json = encodeJsonUtf8(slice->toJson(path), JsonStyle::Pretty);
    if (!json)
        throw ToolError(json.error().message.toStdString());
    writeOrThrow(m_root, strip, slice->stripPng);
    writeOrThrow(m_root, boxes, *json + '\n');

    QString text = QString::number(slice->frames.size()) + u" frames → "_qs + mdCodeSpan(strip) +
                   u" (cells "_qs + QString::number(slice->cellWidth) + u"×"_qs +
                   QString::number(slice->cellHeight) + u", standing on one foot line; boxes in "_qs +
                   mdCodeSpan(boxes) + u").\n"_qs;
    // The same limit as in markupFor: from scale 2 on the text speaks of pixel art and the markup
    // turns filtering off, so the two must change together.
    text += slice->scale < 2
                ? u"No whole pixel-art scale found (the picture is not exact pixel art).\n"_qs
                : u"Pixel art drawn "_qs + QString::number(slice->scale) +
                      u"× — scale the sprite by whole multiples of "_qs +
                      QString::number(slice->cellWidth) + u"×"_qs +
                      QString::number(slice->cellHeight) + u".\n"_qs;
    // The markup points at the strip just written, not at the sheet that was sliced.
    text += u'\n' + mdCode(slice->markupFor(strip)) + u'\n';
    if (!slice->warnings.isEmpty())
        text += u"\nLook at these before using the strip:\n"_qs + mdBullets(slice->warnings) + u'\n';
    return mdResult(text.trimmed());
}

} // namespace quorl
