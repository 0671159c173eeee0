/*
 * Draws one row of a commit graph from the parameters of a "GitLanes" element. On each build
 * painterOf reads the parameters into a LanesPainter, which GitLanesView hands to RenderGitLanes;
 * that object keeps it and asks for a repaint only when something differs. The painter splits the
 * row at half its height, where the dot sits: lines from the row above use the upper half, lines
 * to the row below the lower half.
 */
#include "editor_builders/git_lanes_builder.h"

#include "render/quorl_params.h"
#include "render/value_parser.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/render_object_view.h"

#include <QPainterPath>

#include <cmath>

namespace quorl {

// ---- painting

namespace {

// How far along a lane change the curve keeps its vertical direction at each end.
constexpr double kCurveBend = 0.55;

// Both control points lie straight below or above their end point, so the curve leaves and arrives
// vertically and joins the straight lines of the neighbouring rows without a kink. From y 0 to y
// 20 they sit at 11 and 9.
void drawCurve(tk::Canvas& canvas, tk::Offset start, tk::Offset end, const tk::Paint& paint)
{
    QPainterPath path;
    path.moveTo(start.dx, start.dy);
    const double rise = end.dy - start.dy;
    path.cubicTo(start.dx, start.dy + kCurveBend * rise, end.dx, end.dy - kCurveBend * rise, end.dx,
                 end.dy);
    canvas.drawPath(path, paint);
}

} // namespace

// Colours repeat when there are more lanes than colours. The double remainder keeps negative lanes
// in range: with 4 colours, lane -1 gives -1, then 3. The list must not be empty, or the remainder
// would divide by zero.
tk::Color LanesPainter::colorOf(int lane) const
{
    if (lane == mainLane && mainColor)
        return *mainColor;
    const int n = int(colors.size());
    return colors[std::size_t(((lane % n) + n) % n)];
}

void LanesPainter::paint(tk::Canvas& canvas, tk::Size size) const
{
    const double h = size.height;
    // The middle of a lane: at a width of 14, lane 0 is at 7 and lane 2 at 35.
    const auto x = [this](int i) { return i * laneWidth + laneWidth / 2; };
    tk::Paint line = tk::Paint::stroke(tk::Color(0xFF000000), stroke);
    line.strokeCap = tk::StrokeCap::round;
    const auto in = [&line](tk::Color color) {
        tk::Paint paint = line;
        paint.color = color;
        return paint;
    };

    // Lanes that end in this row's dot. Their upper half is drawn as a curve further down, so a
    // straight line from the top must not be drawn for them as well.
    std::vector<int> merging;
    for (const auto& [from, to] : edges) {
        if (to == lane && from != lane)
            merging.push_back(from);
    }
    for (int i : incoming) {
        if (std::find(merging.begin(), merging.end(), i) == merging.end())
            canvas.drawLine({x(i), 0}, {x(i), h / 2}, in(colorOf(i)));
    }
    for (const auto& [from, to] : edges) {
        // Lines towards the row below start at half height. One that leaves the dot takes the
        // colour of the lane it goes to, so a merged branch has its colour from the dot on; a
        // passing line keeps the colour of its own lane.
        if (to != lane || from == lane) {
            const tk::Paint paint = in(colorOf(from == lane ? to : from));
            if (from == to)
                canvas.drawLine({x(from), h / 2}, {x(to), h}, paint);
            else
                drawCurve(canvas, {x(from), h / 2}, {x(to), h}, paint);
        } else {
            drawCurve(canvas, {x(from), 0}, {x(lane), h / 2}, in(colorOf(from)));
        }
    }
    // Drawn last so that the dot covers the line ends meeting under it.
    const tk::Color dot = dotColor.value_or(colorOf(lane));
    canvas.drawCircle({x(lane), h / 2}, dotRadius, tk::Paint::fill(dot));
    // The dot stays filled; this adds a ring around it, at radius 6.5 for a dot of 4.
    if (hollow)
        canvas.drawCircle({x(lane), h / 2}, dotRadius + 2.5, tk::Paint::stroke(dot, stroke));
}

bool LanesPainter::shouldRepaint(const LanesPainter& old) const
{
    // A field added to the painter must be compared here too, or a change to it alone would not
    // reach the screen.
    return lane != old.lane || columns != old.columns || mainLane != old.mainLane ||
           mainColor != old.mainColor || dotColor != old.dotColor || hollow != old.hollow ||
           laneWidth != old.laneWidth || dotRadius != old.dotRadius || stroke != old.stroke ||
           edges != old.edges || incoming != old.incoming || colors != old.colors;
}

// ---- the view

namespace {

class RenderGitLanes final : public tk::RenderBox {
public:
    QString typeName() const override { return QStringLiteral("RenderGitLanes"); }

    void setPainter(LanesPainter painter)
    {
        // Compared before the move, since afterwards the old painter is gone.
        const bool repaint = painter.shouldRepaint(m_painter);
        m_painter = std::move(painter);
        if (repaint)
            markNeedsPaint();
    }
    const LanesPainter& painter() const { return m_painter; }

    void paint(tk::PaintingContext& context, tk::Offset offset) override
    {
        tk::Canvas& canvas = context.canvas();
        // The painter draws from its own origin, so the canvas is shifted to this box and put back
        // afterwards for whatever is painted next.
        canvas.save();
        canvas.translate(offset.dx, offset.dy);
        m_painter.paint(canvas, size());
        canvas.restore();
    }

protected:
    // The size comes from the constraints alone, not from the lanes, which is why setPainter asks
    // for a new paint but no new layout.
    tk::Size computeDryLayout(const tk::BoxConstraints& c) override { return c.smallest(); }
    void performLayout() override { setSize(computeDryLayout(constraints())); }

private:
    LanesPainter m_painter;
};

class GitLanesView final : public tk::LeafRenderObjectView {
public:
    struct Props {
        tk::KeyPtr key{};
        LanesPainter painter{};
    };
    TK_VIEW_CLASS(GitLanesView)
    explicit GitLanesView(Props props)
        : tk::LeafRenderObjectView(props.key)
        , m_props(std::move(props))
    {}

    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext& context) const override
    {
        return tk::createConfigured<RenderGitLanes>(*this, context);
    }
    void updateRenderObject(tk::BuildContext&, tk::RenderObject& object) const override
    {
        tk::renderObjectAs<RenderGitLanes>(object).setPainter(m_props.painter);
    }

private:
    Props m_props;
};

// Lanes far beyond any graph are cut, so that arithmetic on them stays exact.
constexpr double kLaneLimit = 1 << 20;

// Accepts finite numbers only and cuts off fractions, so 2.9 is lane 2. Clamping comes before the
// cast, because converting a double outside the range of int is undefined.
std::optional<int> laneOf(const Value& value)
{
    if (!value.isNumber())
        return std::nullopt;
    const double number = value.toNumber();
    if (!std::isfinite(number))
        return std::nullopt;
    return int(std::clamp(std::trunc(number), -kLaneLimit, kLaneLimit));
}

int wholeParam(const QuorlParams& params, const char16_t* key, int fallback)
{
    const std::optional<std::int64_t> value =
        params.get<std::int64_t>(Value(QString::fromUtf16(key)));
    if (!value)
        return fallback;
    // Clamped while still 64 bits wide, so that 5,000,000,000 becomes 1,048,576 instead of
    // wrapping in the narrower int.
    return int(
        std::clamp<std::int64_t>(*value, -std::int64_t(kLaneLimit), std::int64_t(kLaneLimit)));
}

// Infinity and NaN count as missing, as they would spoil every coordinate computed from them.
double extentParam(const QuorlParams& params, const char16_t* key, double fallback)
{
    const std::optional<double> value = params.get<double>(Value(QString::fromUtf16(key)));
    return value && std::isfinite(*value) ? *value : fallback;
}

LanesPainter painterOf(const QuorlParams& params)
{
    LanesPainter painter;
    if (std::optional<ListRef> list = params.get<ListRef>(Value(u"colors"_qs))) {
        // Entries that do not parse are dropped and later ones move up: of a red, an unreadable
        // and a blue entry, lane 1 gets the blue.
        std::vector<tk::Color> colors;
        for (const Value& entry : **list) {
            if (std::optional<tk::Color> color = QuorlValueParser::tryParseColor(entry))
                colors.push_back(*color);
        }
        // With no usable colour the painter's default list stays, so colorOf does not divide by an
        // empty list.
        if (!colors.empty())
            painter.colors = std::move(colors);
    }
    painter.lane = wholeParam(params, u"lane", 0);
    if (std::optional<ListRef> list = params.get<ListRef>(Value(u"edges"_qs))) {
        for (const Value& entry : **list) {
            if (!entry.isMap())
                continue;
            const std::optional<int> from = laneOf(entry.toMap()->value(Value(u"from"_qs)));
            const std::optional<int> to = laneOf(entry.toMap()->value(Value(u"to"_qs)));
            // An edge needs both ends; one with an end that is not a finite number is skipped, and
            // the rest are still drawn.
            if (from && to)
                painter.edges.emplace_back(*from, *to);
        }
    }
    if (std::optional<ListRef> list = params.get<ListRef>(Value(u"incoming"_qs))) {
        for (const Value& entry : **list) {
            if (std::optional<int> lane = laneOf(entry))
                painter.incoming.push_back(*lane);
        }
    }
    painter.columns = wholeParam(params, u"columns", 1);
    // The default of -1 matches none of the lanes counted from 0, so "mainColor" has no effect on
    // them until a main lane is given.
    painter.mainLane = wholeParam(params, u"mainLane", -1);
    painter.mainColor = params.getColor(Value(u"mainColor"_qs));
    painter.dotColor = params.getColor(Value(u"dotColor"_qs));
    painter.laneWidth = extentParam(params, u"laneWidth", 14.0);
    painter.dotRadius = extentParam(params, u"dotRadius", 4.0);
    painter.stroke = extentParam(params, u"stroke", 1.5);
    painter.hollow = params.getValue<bool>(Value(u"hollow"_qs), false);
    return painter;
}

class GitLanesBuilder final : public QuorlWidgetBuilder {
public:
    GitLanesBuilder()
        : QuorlWidgetBuilder(u"GitLanes"_qs)
    {}

    // The element is a leaf, so the child passed in is left unnamed and ignored.
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr&) const override
    {
        return tk::make<GitLanesView>(
            {.key = params->getWidgetKey(), .painter = painterOf(*params)});
    }
};

} // namespace

QuorlElementBuilderRef makeGitLanesBuilder()
{
    return std::make_shared<GitLanesBuilder>();
}

} // namespace quorl
