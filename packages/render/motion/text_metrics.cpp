/*
 * Measures how texts wrap by laying each out in pixels and dividing the results back into the
 * units the caller gave. The scene frame found under the root decides the conversion; without a
 * scene one unit is one pixel. All texts share one look and one layout object, whose measurements
 * are read before the next text replaces them. A style without a usable font size gives an error
 * answer and no measurements.
 */
#include "render/motion/text_metrics.h"

#include "render/motion/coord_space.h"
#include "render/motion/scene_walks.h"
#include "render/motion/text_layout.h"
#include "render/quorl_params.h"
#include "render/values/text_style_parsers.h"

#include "base/value_map.h"

#include "toolkit/text/font_registry.h"

#include <QFontDatabase>

#include <algorithm>

namespace quorl {

namespace {

// Identity without a scene; the scene's units with one.
QuorlCoordSpace spaceOf(const std::optional<QuorlSceneFrame>& scene)
{
    if (!scene)
        return QuorlCoordSpace{.origin = {0, 0}, .box = {1, 1}, .pixels = true};
    const std::optional<QuorlSpaceSpec>& spec = scene->spaceSpec;
    return QuorlCoordSpace{.origin = scene->rect.topLeft(),
                           .box = scene->rect.size(),
                           .pixels = spec && spec->pixels,
                           .viewWidth = spec ? spec->viewWidth : 1,
                           .viewHeight = spec ? spec->viewHeight : 1,
                           .declared = spec.has_value()};
}

Value errorAnswer()
{
    Value answer = Value::map();
    answer.toMap()->insert(Value(u"error"_qs), Value(kFontSizeRequired.toString()));
    return answer;
}

} // namespace

Value measureQuorlTexts(tk::RenderObject& root, std::optional<double> maxWidth,
                        const Value& style, const QStringList& texts)
{
    const std::optional<QuorlSceneFrame> scene = sceneFrameIn(root);
    const QuorlCoordSpace space = spaceOf(scene);
    const Value fontSize = style.isMap() ? style.toMap()->value(Value(u"fontSize"_qs)) : Value();
    // The negated comparison refuses NaN as well as zero and negative sizes. A style that is no
    // map ends here too, so the loop below can rely on having one.
    if (!fontSize.isNumber() || !(fontSize.toNumber() > 0))
        return errorAnswer();

    ValueMap styleValues;
    // The outline and the shadows do not decide where glyphs go, so they are left out of the
    // measuring style.
    for (const auto& [key, value] : *style.toMap())
        if (key != Value(u"strokeWidth"_qs) && key != Value(u"strokeColor"_qs) &&
            key != Value(u"shadows"_qs))
            styleValues.insert(key, value);
    QuorlTextLook look;
    look.style = QuorlValueParser::parseTextStyle(*QuorlParams::fromValues(std::move(styleValues)));
    // The style was parsed with the size as written; this and the spacings below are replaced by
    // lengths in pixels.
    look.style.fontSize = space.h(fontSize.toNumber());
    if (look.style.letterSpacing)
        look.style.letterSpacing = space.h(*look.style.letterSpacing);
    if (look.style.wordSpacing)
        look.style.wordSpacing = space.h(*look.style.wordSpacing);
    const std::optional<double> wrap =
        maxWidth ? std::optional<double>(space.w(*maxWidth)) : std::nullopt;
    const double wUnit = space.w(1);
    const double hUnit = space.h(1);

    ValueList results;
    QuorlTextLayout layout;
    for (const QString& text : texts) {
        layout.layout(text, look, wrap);
        const std::vector<tk::LineMetrics> lines = layout.lineMetrics();
        double widest = 0;
        bool nearEdge = false;
        for (const tk::LineMetrics& line : lines) {
            widest = std::max(widest, line.width);
            // True when a line fills at least 99% of the wrapping width: at a wrap of 300 pixels,
            // a line of 298 sets it and one of 290 does not. It stays false without a wrap.
            nearEdge = nearEdge || (wrap && line.width >= 0.99 * *wrap);
        }
        Value result = Value::map();
        MapRef map = result.toMap();
        map->insert(Value(u"text"_qs), Value(text));
        map->insert(Value(u"lines"_qs), Value(std::int64_t(lines.size())));
        // The first line stands for all of them; a layout without lines answers 0.
        map->insert(Value(u"lineHeight"_qs), Value(lines.empty() ? 0.0 : lines.front().height / hUnit));
        map->insert(Value(u"height"_qs), Value(layout.size().height / hUnit));
        map->insert(Value(u"width"_qs), Value(widest / wUnit));
        map->insert(Value(u"nearEdge"_qs), Value(nearEdge));
        results.push_back(std::move(result));
    }
    layout.dispose();

    Value answer = Value::map();
    MapRef map = answer.toMap();
    map->insert(Value(u"units"_qs), Value(scene ? u"scene"_qs : u"px"_qs));
    map->insert(Value(u"results"_qs), Value::list(std::move(results)));
    if (look.style.fontFamily) {
        map->insert(Value(u"fontFamily"_qs), Value(*look.style.fontFamily));
        // The family is resolved to its registered name first, because the font database is asked
        // by that name.
        map->insert(Value(u"fontLoaded"_qs),
                    Value(QFontDatabase::families().contains(
                        tk::FontRegistry::resolveFamily(*look.style.fontFamily))));
    }
    return answer;
}

} // namespace quorl
