#include "web_render/svg_sanitizer.h"

#include "web_render/html_text.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <functional>

namespace quorl {

namespace {

// Elements that only draw, group, define paint or describe; anything else goes with its content.
const QSet<QString>& allowedElements()
{
    static const QSet<QString> names = {
        // structure and description
        QStringLiteral("svg"), QStringLiteral("g"), QStringLiteral("defs"),
        QStringLiteral("symbol"), QStringLiteral("use"), QStringLiteral("title"),
        QStringLiteral("desc"), QStringLiteral("a"), QStringLiteral("switch"),
        // shapes, text and images
        QStringLiteral("path"), QStringLiteral("rect"), QStringLiteral("circle"),
        QStringLiteral("ellipse"), QStringLiteral("line"), QStringLiteral("polyline"),
        QStringLiteral("polygon"), QStringLiteral("text"), QStringLiteral("tspan"),
        QStringLiteral("textPath"), QStringLiteral("image"),
        // paint servers, clips, masks, markers
        QStringLiteral("linearGradient"), QStringLiteral("radialGradient"), QStringLiteral("stop"),
        QStringLiteral("pattern"), QStringLiteral("clipPath"), QStringLiteral("mask"),
        QStringLiteral("marker"),
        // filters
        QStringLiteral("filter"), QStringLiteral("feBlend"), QStringLiteral("feColorMatrix"),
        QStringLiteral("feComponentTransfer"), QStringLiteral("feComposite"),
        QStringLiteral("feConvolveMatrix"), QStringLiteral("feDiffuseLighting"),
        QStringLiteral("feDisplacementMap"), QStringLiteral("feDistantLight"),
        QStringLiteral("feDropShadow"), QStringLiteral("feFlood"), QStringLiteral("feFuncA"),
        QStringLiteral("feFuncB"), QStringLiteral("feFuncG"), QStringLiteral("feFuncR"),
        QStringLiteral("feGaussianBlur"), QStringLiteral("feMerge"), QStringLiteral("feMergeNode"),
        QStringLiteral("feMorphology"), QStringLiteral("feOffset"), QStringLiteral("fePointLight"),
        QStringLiteral("feSpecularLighting"), QStringLiteral("feSpotLight"),
        QStringLiteral("feTile"), QStringLiteral("feTurbulence"),
        // animations (their target attribute is checked separately)
        QStringLiteral("animate"), QStringLiteral("animateTransform"),
        QStringLiteral("animateMotion"), QStringLiteral("mpath"), QStringLiteral("set")};
    return names;
}

// Geometry, presentation, filter, animation timing and accessibility attributes.
const QSet<QString>& allowedAttributes()
{
    static const QSet<QString> names = {
        // identity and layout
        QStringLiteral("id"), QStringLiteral("class"), QStringLiteral("style"),
        QStringLiteral("lang"), QStringLiteral("xml:space"), QStringLiteral("version"),
        QStringLiteral("viewBox"), QStringLiteral("preserveAspectRatio"), QStringLiteral("width"),
        QStringLiteral("height"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x1"),
        QStringLiteral("x2"), QStringLiteral("y1"), QStringLiteral("y2"), QStringLiteral("cx"),
        QStringLiteral("cy"), QStringLiteral("r"), QStringLiteral("rx"), QStringLiteral("ry"),
        QStringLiteral("fx"), QStringLiteral("fy"), QStringLiteral("fr"), QStringLiteral("d"),
        QStringLiteral("points"), QStringLiteral("pathLength"), QStringLiteral("transform"),
        QStringLiteral("transform-origin"),
        // paint
        QStringLiteral("fill"), QStringLiteral("fill-opacity"), QStringLiteral("fill-rule"),
        QStringLiteral("stroke"), QStringLiteral("stroke-width"), QStringLiteral("stroke-linecap"),
        QStringLiteral("stroke-linejoin"), QStringLiteral("stroke-miterlimit"),
        QStringLiteral("stroke-dasharray"), QStringLiteral("stroke-dashoffset"),
        QStringLiteral("stroke-opacity"), QStringLiteral("opacity"), QStringLiteral("color"),
        QStringLiteral("display"), QStringLiteral("visibility"), QStringLiteral("overflow"),
        QStringLiteral("clip-path"), QStringLiteral("clip-rule"), QStringLiteral("mask"),
        QStringLiteral("filter"), QStringLiteral("vector-effect"),
        QStringLiteral("shape-rendering"), QStringLiteral("paint-order"),
        QStringLiteral("mix-blend-mode"), QStringLiteral("isolation"),
        QStringLiteral("color-interpolation"), QStringLiteral("color-interpolation-filters"),
        // gradients, patterns, clips, masks, markers
        QStringLiteral("offset"), QStringLiteral("stop-color"), QStringLiteral("stop-opacity"),
        QStringLiteral("gradientUnits"), QStringLiteral("gradientTransform"),
        QStringLiteral("spreadMethod"), QStringLiteral("patternUnits"),
        QStringLiteral("patternContentUnits"), QStringLiteral("patternTransform"),
        QStringLiteral("clipPathUnits"), QStringLiteral("maskUnits"),
        QStringLiteral("maskContentUnits"), QStringLiteral("markerWidth"),
        QStringLiteral("markerHeight"), QStringLiteral("markerUnits"), QStringLiteral("refX"),
        QStringLiteral("refY"), QStringLiteral("orient"), QStringLiteral("marker-start"),
        QStringLiteral("marker-mid"), QStringLiteral("marker-end"),
        // text
        QStringLiteral("font-family"), QStringLiteral("font-size"), QStringLiteral("font-weight"),
        QStringLiteral("font-style"), QStringLiteral("font-variant"), QStringLiteral("text-anchor"),
        QStringLiteral("dominant-baseline"), QStringLiteral("alignment-baseline"),
        QStringLiteral("baseline-shift"), QStringLiteral("letter-spacing"),
        QStringLiteral("word-spacing"), QStringLiteral("text-decoration"),
        QStringLiteral("writing-mode"), QStringLiteral("dx"), QStringLiteral("dy"),
        QStringLiteral("rotate"), QStringLiteral("textLength"), QStringLiteral("lengthAdjust"),
        QStringLiteral("startOffset"), QStringLiteral("method"), QStringLiteral("spacing"),
        QStringLiteral("side"),
        // filters
        QStringLiteral("filterUnits"), QStringLiteral("primitiveUnits"), QStringLiteral("in"),
        QStringLiteral("in2"), QStringLiteral("result"), QStringLiteral("stdDeviation"),
        QStringLiteral("edgeMode"), QStringLiteral("mode"), QStringLiteral("operator"),
        QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("k3"), QStringLiteral("k4"),
        QStringLiteral("values"), QStringLiteral("type"), QStringLiteral("tableValues"),
        QStringLiteral("slope"), QStringLiteral("intercept"), QStringLiteral("amplitude"),
        QStringLiteral("exponent"), QStringLiteral("flood-color"), QStringLiteral("flood-opacity"),
        QStringLiteral("lighting-color"), QStringLiteral("baseFrequency"),
        QStringLiteral("numOctaves"), QStringLiteral("seed"), QStringLiteral("stitchTiles"),
        QStringLiteral("scale"), QStringLiteral("xChannelSelector"),
        QStringLiteral("yChannelSelector"), QStringLiteral("radius"), QStringLiteral("order"),
        QStringLiteral("kernelMatrix"), QStringLiteral("divisor"), QStringLiteral("bias"),
        QStringLiteral("targetX"), QStringLiteral("targetY"), QStringLiteral("preserveAlpha"),
        QStringLiteral("surfaceScale"), QStringLiteral("diffuseConstant"),
        QStringLiteral("specularConstant"), QStringLiteral("specularExponent"),
        QStringLiteral("azimuth"), QStringLiteral("elevation"), QStringLiteral("z"),
        QStringLiteral("pointsAtX"), QStringLiteral("pointsAtY"), QStringLiteral("pointsAtZ"),
        QStringLiteral("limitingConeAngle"),
        // animation timing (the animated attribute itself is checked on its own)
        QStringLiteral("attributeName"), QStringLiteral("attributeType"), QStringLiteral("begin"),
        QStringLiteral("dur"), QStringLiteral("end"), QStringLiteral("min"), QStringLiteral("max"),
        QStringLiteral("restart"), QStringLiteral("repeatCount"), QStringLiteral("repeatDur"),
        QStringLiteral("calcMode"), QStringLiteral("keyTimes"), QStringLiteral("keySplines"),
        QStringLiteral("keyPoints"), QStringLiteral("from"), QStringLiteral("to"),
        QStringLiteral("by"), QStringLiteral("additive"), QStringLiteral("accumulate"),
        QStringLiteral("path"),
        // accessibility
        QStringLiteral("role"), QStringLiteral("focusable"), QStringLiteral("tabindex"),
        QStringLiteral("aria-label"), QStringLiteral("aria-labelledby"),
        QStringLiteral("aria-describedby"), QStringLiteral("aria-hidden")};
    return names;
}

bool isAddressAttribute(QStringView name)
{
    return name == u"href" || name == u"xlink:href";
}

// Animations may change only drawing attributes: never an address, a style or a handler.
bool isSafeAnimationTarget(const QString& attributeName)
{
    const QString name = attributeName.trimmed();
    return allowedAttributes().contains(name) && name != u"style" && name != u"attributeName" &&
           name != u"begin" && name != u"end";
}

// A value may refer to paint, clips, masks or filters of the same document only ("url(#g)"):
// anything else would load from outside the page. Backslashes could hide a "url(" behind CSS
// escapes, so a value holding one is refused as well.
bool hasOnlyLocalReferences(const QString& value)
{
    if (value.contains(u'\\'))
        return false;
    const QString lower = value.toLower();
    if (lower.contains(QLatin1String("expression(")) ||
        lower.contains(QLatin1String("image-set(")) || lower.contains(QLatin1String("@import")))
        return false;
    qsizetype at = lower.indexOf(QLatin1String("url("));
    while (at >= 0) {
        qsizetype i = at + 4;
        while (i < lower.size() &&
               (lower.at(i).isSpace() || lower.at(i) == u'"' || lower.at(i) == u'\''))
            ++i;
        if (i >= lower.size() || lower.at(i) != u'#')
            return false;
        at = lower.indexOf(QLatin1String("url("), i);
    }
    return true;
}

// An address outside an `a` element loads what it names when the drawing shows (a `use` of
// another file, an `image`): only a fragment of the same document may stay, and for an image an
// inline picture.
bool isInlineAddress(const QString& element, const QString& value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.startsWith(u'#'))
        return true;
    return element == u"image" && safeUrl(trimmed) == trimmed &&
           trimmed.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive);
}

// Properties that take a drawing out of its place in the page: positioned over the page and
// stacked above it, a drawing could cover the page with its link.
bool isPlacementProperty(QStringView property)
{
    static const QSet<QString> names = {QStringLiteral("position"),
                                        QStringLiteral("z-index"),
                                        QStringLiteral("inset"),
                                        QStringLiteral("inset-block"),
                                        QStringLiteral("inset-inline"),
                                        QStringLiteral("inset-block-start"),
                                        QStringLiteral("inset-block-end"),
                                        QStringLiteral("inset-inline-start"),
                                        QStringLiteral("inset-inline-end"),
                                        QStringLiteral("top"),
                                        QStringLiteral("left"),
                                        QStringLiteral("right"),
                                        QStringLiteral("bottom")};
    return names.contains(property.trimmed().toString().toLower());
}

// The declarations of a style attribute without the placement properties; the empty text when
// none is left.
QString withoutPlacement(const QString& style)
{
    QStringList kept;
    for (const QString& declaration : style.split(u';')) {
        const qsizetype colon = declaration.indexOf(u':');
        if (declaration.trimmed().isEmpty())
            continue;
        if (colon >= 0 && isPlacementProperty(QStringView(declaration).left(colon)))
            continue;
        kept.append(declaration.trimmed());
    }
    return kept.join(QStringLiteral("; "));
}

// How much text the document's internal entities expand to where they are used, found before the
// XML reader runs: the reader hands over the expansion of a whole run of references as one text,
// so a short file can make it build gigabytes before any budget sees a character. None for a
// document that declares parameter entities or entities that refer to each other in a loop.
std::optional<qint64> expandedEntityChars(const QString& markup)
{
    const qsizetype doctype = markup.indexOf(QLatin1String("<!DOCTYPE"));
    if (doctype < 0 || !markup.contains(QLatin1String("<!ENTITY")))
        return 0;
    static const QRegularExpression declaration(QStringLiteral(
        "<!ENTITY\\s+(%\\s*)?([A-Za-z_:][A-Za-z0-9_.:-]*)\\s+(?:\"([^\"]*)\"|'([^']*)')"));
    static const QRegularExpression reference(QStringLiteral("&([A-Za-z_:][A-Za-z0-9_.:-]*);"));
    QHash<QString, QString> values;
    qsizetype subsetEnd = doctype;
    for (QRegularExpressionMatchIterator it = declaration.globalMatch(markup, doctype);
         it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength(1) > 0)
            return std::nullopt;
        values.insert(match.captured(2), match.capturedLength(3) > 0 || match.capturedLength(4) == 0
                                             ? match.captured(3)
                                             : match.captured(4));
        subsetEnd = match.capturedEnd();
    }
    // The text one entity expands to, its own references expanded; -1 for a loop.
    QHash<QString, qint64> expanded;
    std::function<qint64(const QString&, int)> lengthOf = [&](const QString& name, int depth) {
        if (const auto known = expanded.constFind(name); known != expanded.constEnd())
            return *known;
        if (depth > 16)
            return qint64(-1);
        const QString& value = values[name];
        qint64 length = value.size();
        for (QRegularExpressionMatchIterator it = reference.globalMatch(value); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            if (!values.contains(match.captured(1)))
                continue;
            const qint64 inner = lengthOf(match.captured(1), depth + 1);
            if (inner < 0)
                return qint64(-1);
            length += inner - match.capturedLength();
        }
        expanded.insert(name, length);
        return length;
    };
    qint64 total = 0;
    for (QRegularExpressionMatchIterator it = reference.globalMatch(markup, subsetEnd);
         it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (!values.contains(match.captured(1)))
            continue;
        const qint64 length = lengthOf(match.captured(1), 0);
        if (length < 0)
            return std::nullopt;
        total += length;
    }
    return total;
}

// The page's own element ids ("r" and a number, "_rcode0c", "quorl-data") stay the page's: a
// drawing that took one would capture what the page script looks up by id.
bool isOwnId(const QString& id)
{
    static const QRegularExpression pageId(QStringLiteral("^(r\\d+|_.*|quorl.*)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return !id.isEmpty() && !pageId.match(id).hasMatch();
}

class SvgWriter {
public:
    SvgWriter(const QString& markup, const SvgSanitizerLimits& limits)
        : m_reader(markup)
        , m_limits(limits)
    {
        // Prefixed names ("xlink:href") stay as written; namespaces are checked by name.
        m_reader.setNamespaceProcessing(false);
    }

    std::optional<QString> run()
    {
        bool sawRoot = false;
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            switch (token) {
            case QXmlStreamReader::StartElement:
                if (!sawRoot && m_reader.qualifiedName() != u"svg")
                    return std::nullopt;
                sawRoot = true;
                if (!startElement())
                    return std::nullopt;
                break;
            case QXmlStreamReader::EndElement:
                endElement();
                break;
            case QXmlStreamReader::Characters:
                // Entities expand inside the reader: a short file can stand for gigabytes.
                if (!spend(m_reader.text().size()))
                    return std::nullopt;
                if (m_skipDepth == 0 && !m_open.empty()) {
                    closePendingTag();
                    m_out += escapeHtmlText(m_reader.text());
                }
                break;
            default:
                // Declarations, comments, processing instructions, the document type and
                // entity references that were not resolved are not written.
                break;
            }
        }
        if (m_reader.hasError() || !sawRoot)
            return std::nullopt;
        return m_out;
    }

private:
    // Counts expanded text against the budget of the markup's own size; false past it.
    bool spend(qsizetype chars)
    {
        m_expandedChars += chars;
        return m_expandedChars <= m_limits.maxChars;
    }

    // False when a limit is passed.
    bool startElement()
    {
        if (++m_elements > m_limits.maxElements || ++m_depth > m_limits.maxDepth)
            return false;
        for (const QXmlStreamAttribute& attribute : m_reader.attributes()) {
            if (!spend(attribute.value().size()))
                return false;
        }
        if (m_skipDepth > 0) {
            ++m_skipDepth;
            return true;
        }
        const QString name = m_reader.qualifiedName().toString();
        if (!allowedElements().contains(name) || !animationIsSafe(name)) {
            m_skipDepth = 1;
            return true;
        }
        closePendingTag();
        m_out += u'<' + name;
        for (const QXmlStreamAttribute& attribute : m_reader.attributes())
            writeAttribute(name, attribute);
        m_open.push_back(name);
        m_tagPending = true;
        return true;
    }

    void endElement()
    {
        --m_depth;
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return;
        }
        if (m_open.empty())
            return;
        if (m_tagPending) {
            m_out += QStringLiteral("/>");
            m_tagPending = false;
        } else {
            m_out += QStringLiteral("</") + m_open.back() + u'>';
        }
        m_open.pop_back();
    }

    void closePendingTag()
    {
        if (m_tagPending) {
            m_out += u'>';
            m_tagPending = false;
        }
    }

    bool animationIsSafe(const QString& element) const
    {
        if (element != u"animate" && element != u"set")
            return true;
        return isSafeAnimationTarget(
            m_reader.attributes().value(QStringLiteral("attributeName")).toString());
    }

    void writeAttribute(const QString& element, const QXmlStreamAttribute& attribute)
    {
        const QString name = attribute.qualifiedName().toString();
        QString value = attribute.value().toString();
        if (name == u"xmlns") {
            if (value != u"http://www.w3.org/2000/svg")
                return;
        } else if (name == u"xmlns:xlink") {
            if (value != u"http://www.w3.org/1999/xlink")
                return;
        } else if (name == u"id") {
            if (!isOwnId(value))
                return;
        } else if (isAddressAttribute(name)) {
            if (element != u"a" && !isInlineAddress(element, value))
                return;
            value = safeUrl(value);
        } else if (!allowedAttributes().contains(name) || !hasOnlyLocalReferences(value)) {
            return;
        } else if (name == u"style") {
            value = withoutPlacement(value);
            if (value.isEmpty())
                return;
        }
        m_out += u' ' + name + QStringLiteral("=\"") + escapeHtmlAttribute(value) + u'"';
    }

    QXmlStreamReader m_reader;
    SvgSanitizerLimits m_limits;
    QString m_out;
    std::vector<QString> m_open;
    bool m_tagPending = false;
    // Above 0 while inside an element that is left out: its depth below that element.
    int m_skipDepth = 0;
    int m_elements = 0;
    int m_depth = 0;
    // Text and attribute values as the reader gave them, entities expanded.
    qsizetype m_expandedChars = 0;
};

} // namespace

std::optional<QString> sanitizeSvg(const QString& markup, const SvgSanitizerLimits& limits)
{
    if (markup.size() > limits.maxChars)
        return std::nullopt;
    const std::optional<qint64> expansion = expandedEntityChars(markup);
    if (!expansion || *expansion > limits.maxChars)
        return std::nullopt;
    SvgWriter writer(markup, limits);
    return writer.run();
}

} // namespace quorl
