/*
 * Builds the extra head markup of one page as a single string. siteHead makes a HeadWriter over
 * the caller's inputs and joins its icon links with the search and social part, which depends on
 * the page's address, locale, title and description. Text from the inputs is escaped with
 * headValue before it reaches tag, while the structured data is built as values and encoded as
 * JSON instead. The social card and structured data dereference the origin, so seo reaches them
 * only after checking that there is one. Nothing is kept between calls: the icon files are read
 * and probed again for each page.
 */
#include "web_server/site_head.h"

#include "assets/asset_mime.h"
#include "assets/asset_ref.h"
#include "assets/image_probe.h"
#include "base/json.h"
#include "base/value_map.h"
#include "web_render/compiled_page.h"

namespace quorl {

namespace {

// Every value, also those that come from file names (icons, locale codes), is escaped.
QString headValue(QString text)
{
    // The ampersand goes first: replaced later, it would also hit the entities written by the
    // other steps, and "<" would end up as "&amp;lt;".
    text.replace(u'&', QLatin1String("&amp;"));
    text.replace(u'"', QLatin1String("&quot;"));
    text.replace(u'<', QLatin1String("&lt;"));
    text.replace(u'>', QLatin1String("&gt;"));
    return text;
}

// Writes the attribute values as they are, so a caller must escape anything that comes from the
// inputs. No closing tag is written, which suits the link and meta elements made here.
QString tag(const char* element, std::initializer_list<std::pair<const char*, QString>> attributes)
{
    QString out = u'<' + QLatin1String(element);
    for (const auto& [name, value] : attributes)
        out += u' ' + QLatin1String(name) + QStringLiteral("=\"") + value + u'"';
    return out + u'>';
}

// A site path as an address: "/" and each segment percent-encoded, as asset addresses are, so no
// blank, quote, "<" or line break of a file or page name reaches an address.
QString encodedAddress(const QString& path)
{
    return QuorlProjectAsset{path}.url();
}

QString iconAddress(const QString& fileName)
{
    return encodedAddress(QLatin1String(kFaviconFolder) + u'/' + fileName);
}

class HeadWriter {
public:
    explicit HeadWriter(const SiteHeadInputs& inputs)
        : m_in(inputs)
    {}

    QString addressPath(const QString& address) const
    {
        return address == m_in.entryPage ? QString() : address;
    }

    // The locale that shows in an address, if any. With locales "en" and "de" and default "en",
    // "de" gives "de", while "en" or no locale gives none; a site with fewer than two locales has
    // no prefix at all.
    std::optional<QString> addressLocale(const std::optional<QString>& locale) const
    {
        if (m_in.locales.size() >= 2 && locale && locale != m_in.defaultLocale)
            return locale;
        return std::nullopt;
    }

    // The address under `base` ("" for a relative one).
    QString located(const QString& base, const QString& address,
                    const std::optional<QString>& locale) const
    {
        const std::optional<QString> prefix = addressLocale(locale);
        // The entry page is the bare "/" (or "/<locale>/").
        return base + encodedAddress((prefix ? *prefix + u'/' : QString()) + addressPath(address));
    }

    QString icons() const
    {
        QString out;
        for (const QString& name : m_in.iconFiles) {
            // The reader may be unset, and calling an empty std::function throws. A file that
            // cannot be read or probed still gets its link, with "any" as its sizes.
            const std::optional<QByteArray> bytes =
                m_in.readIcon ? m_in.readIcon(name) : std::nullopt;
            const std::optional<QuorlImageProbe> probe = bytes ? probeImage(*bytes) : std::nullopt;
            out +=
                tag("link", {{"rel", name.startsWith(QLatin1String("apple-touch-icon"))
                                         ? QStringLiteral("apple-touch-icon")
                                         : QStringLiteral("icon")},
                             {"href", headValue(iconAddress(name))},
                             {"type", quorlAssetMime(name)},
                             {"sizes", probe ? probe->sizesAttribute() : QStringLiteral("any")}});
        }
        return out;
    }

    // The icon that stands for the site in the social card and the logo: the first
    // "apple-touch-icon" file, else the last name of the sorted list. With "favicon.ico" and
    // "icon.png" that is "icon.png".
    std::optional<QString> cardImage() const
    {
        if (m_in.iconFiles.isEmpty())
            return std::nullopt;
        for (const QString& name : m_in.iconFiles) {
            if (name.startsWith(QLatin1String("apple-touch-icon")))
                return name;
        }
        return m_in.iconFiles.back();
    }

    QString seo(const QString& address, const std::optional<QString>& locale, const QString& title,
                const std::optional<QString>& description) const
    {
        QString out;
        const std::optional<QString>& origin = m_in.origin;
        if (origin && m_in.locales.size() >= 2) {
            // Each locale gets a link, the page's own included, so all language versions of a page
            // carry the same set.
            for (const QString& code : m_in.locales) {
                out += tag("link", {{"rel", QStringLiteral("alternate")},
                                    {"hreflang", headValue(code)},
                                    {"href", headValue(located(*origin, address, code))}});
            }
            // Passing no locale leaves out the prefix, so this is the same address as the default
            // locale's.
            out += tag("link", {{"rel", QStringLiteral("alternate")},
                                {"hreflang", QStringLiteral("x-default")},
                                {"href", headValue(located(*origin, address, std::nullopt))}});
        }
        // Without an origin the base is empty and the link is relative, such as "/de/about".
        out += tag("link",
                   {{"rel", QStringLiteral("canonical")},
                    {"href", headValue(located(origin.value_or(QString()), address, locale))}});
        if (!origin)
            return out;
        out += socialCard(address, locale, title, description);
        out += structuredData(locale);
        return out;
    }

private:
    QString socialCard(const QString& address, const std::optional<QString>& locale,
                       const QString& title, const std::optional<QString>& description) const
    {
        QString out;
        // Open Graph tags are keyed by "property" and Twitter tags by "name", hence two helpers.
        // Neither escapes its content.
        const auto property = [&](const char* name, const QString& content) {
            out += tag("meta", {{"property", QLatin1String(name)}, {"content", content}});
        };
        const auto named = [&](const char* name, const QString& content) {
            out += tag("meta", {{"name", QLatin1String(name)}, {"content", content}});
        };
        property("og:type", QStringLiteral("website"));
        property("og:url", headValue(located(*m_in.origin, address, locale)));
        // A title of blanks only trims to nothing and writes no title tags; the description below
        // is treated the same way.
        if (const QString trimmed = title.trimmed(); !trimmed.isEmpty()) {
            property("og:title", headValue(trimmed));
            named("twitter:title", headValue(trimmed));
        }
        if (description && !description->trimmed().isEmpty()) {
            property("og:description", headValue(description->trimmed()));
            named("twitter:description", headValue(description->trimmed()));
        }
        // The large card is asked for only when there is an image to show in it.
        if (const std::optional<QString> image = cardImage()) {
            const QString url = headValue(*m_in.origin + iconAddress(*image));
            property("og:image", url);
            named("twitter:image", url);
            named("twitter:card", QStringLiteral("summary_large_image"));
        } else {
            named("twitter:card", QStringLiteral("summary"));
        }
        for (const QString& code : m_in.locales)
            property("og:locale:alternate", headValue(code));
        return out;
    }

    // The logo node of the organization, or none when the card image cannot be read, is not a PNG,
    // JPEG or WebP, or is too small. None only leaves the logo out; the rest of the structured
    // data is still written.
    std::optional<Value> logo() const
    {
        const std::optional<QString> image = cardImage();
        if (!image || !m_in.readIcon)
            return std::nullopt;
        const std::optional<QByteArray> bytes = m_in.readIcon(*image);
        const std::optional<QuorlImageProbe> probe = bytes ? probeImage(*bytes) : std::nullopt;
        if (!probe ||
            !(probe->format == u"png" || probe->format == u"jpeg" || probe->format == u"webp"))
            return std::nullopt;
        const std::optional<QuorlImageSize> size = probe->size();
        // Both sides count: 112 by 112 passes, 512 by 111 does not. A format can be known while
        // the size is not, so that is checked too.
        if (!size || size->width < 112 || size->height < 112)
            return std::nullopt;
        auto node = std::make_shared<ValueMap>();
        node->insert(Value(u"@type"), Value(u"ImageObject"));
        // No headValue here: this address goes into JSON, where HTML entities would become part of
        // the text.
        node->insert(Value(u"url"), Value(*m_in.origin + iconAddress(*image)));
        node->insert(Value(u"width"), Value(size->width));
        node->insert(Value(u"height"), Value(size->height));
        return Value(node);
    }

    QString structuredData(const std::optional<QString>& locale) const
    {
        // The name is what both nodes are built around, so a missing or blank one gives no
        // structured data.
        if (!m_in.displayName || m_in.displayName->trimmed().isEmpty())
            return {};
        const QString& origin = *m_in.origin;
        const QString name = m_in.displayName->trimmed();
        auto organization = std::make_shared<ValueMap>();
        organization->insert(Value(u"@type"), Value(u"Organization"));
        organization->insert(Value(u"@id"), Value(origin + QStringLiteral("/#organization")));
        organization->insert(Value(u"name"), Value(name));
        organization->insert(Value(u"url"), Value(origin));
        if (std::optional<Value> image = logo())
            organization->insert(Value(u"logo"), *image);
        auto publisher = std::make_shared<ValueMap>();
        // A reference, not a second organization: it carries just the "@id" of the node above, so
        // the two strings must stay identical.
        publisher->insert(Value(u"@id"), Value(origin + QStringLiteral("/#organization")));
        auto website = std::make_shared<ValueMap>();
        website->insert(Value(u"@type"), Value(u"WebSite"));
        website->insert(Value(u"@id"), Value(origin + QStringLiteral("/#website")));
        website->insert(Value(u"url"), Value(origin));
        website->insert(Value(u"name"), Value(name));
        // The page's locale as given, also when it is the default one, which addresses leave out.
        if (locale)
            website->insert(Value(u"inLanguage"), Value(*locale));
        website->insert(Value(u"publisher"), Value(publisher));
        auto graph = std::make_shared<ValueList>();
        graph->push_back(Value(organization));
        graph->push_back(Value(website));
        auto document = std::make_shared<ValueMap>();
        document->insert(Value(u"@context"), Value(u"https://schema.org"));
        document->insert(Value(u"@graph"), Value(graph));
        const Result<QString> json = encodeJson(Value(document));
        // A failed encoding drops just this script; the links and meta tags already built are
        // still returned.
        return json ? jsonLdScript(*json) : QString();
    }

    // Held by reference, so the inputs must outlive the writer; siteHead keeps its writer within
    // the one call.
    const SiteHeadInputs& m_in;
};

} // namespace

QString siteHead(const SiteHeadInputs& inputs, const QString& address,
                 const std::optional<QString>& locale, const QString& title,
                 const std::optional<QString>& description)
{
    const HeadWriter writer(inputs);
    return writer.icons() + writer.seo(address, locale, title, description);
}

} // namespace quorl
