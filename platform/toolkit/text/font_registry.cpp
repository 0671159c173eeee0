#include "toolkit/text/font_registry.h"

#include "toolkit/foundation/issues.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace tk {

namespace {

const QString kInterDir = QStringLiteral("/usr/share/fonts/opentype/inter");
const QString kDejaVuDir = QStringLiteral("/usr/share/fonts/truetype/dejavu");
const QString kMaterialIconsFile = QStringLiteral(
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
// Installed by scripts/install-deps.sh from the pinned lucide-static npm package.
const QString kLucideFile =
    QStringLiteral("/opt/quorl/lucide/node_modules/lucide-static/font/lucide.ttf");
// Installed by scripts/install-deps.sh from the pinned framework7-icons npm package, its family
// renamed to "Cupertino Icons".
const QString kCupertinoIconsFile = QStringLiteral("/opt/quorl/cupertino-icons/CupertinoIcons.ttf");

// Generated at build from the regular, outlined, round and sharp Material icon fonts: the
// regular glyphs under their plain names and every style under "<name>_<style>".
const QString kStyledMaterialIconsFile = QStringLiteral(TK_STYLED_MATERIAL_ICONS_FILE);
const QString kStyledMaterialIconsFamily = QStringLiteral("Quorl Material Icons");
// Set once the styled font is registered: "Material Icons" is then drawn in it.
std::atomic<bool> styledMaterialIcons{false};

const QString kPackagePrefix = QStringLiteral("packages/");

} // namespace

FontRegistry& FontRegistry::instance()
{
    static FontRegistry registry;
    return registry;
}

QStringList FontRegistry::bundledFontFiles()
{
    QStringList files;
    // Inter's text cut only; the Display cut is a separate family for large sizes.
    for (const char* weight : {"Thin", "ExtraLight", "Light", "Regular", "Medium", "SemiBold",
                               "Bold", "ExtraBold", "Black"}) {
        const QString name = QString::fromLatin1(weight);
        files << kInterDir + u"/Inter-" + name + u".otf";
        files << kInterDir + u"/Inter-" + (name == u"Regular" ? QString() : name) + u"Italic.otf";
    }
    for (const char* file :
         {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
          "DejaVuSans-BoldOblique.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
          "DejaVuSansMono-Oblique.ttf", "DejaVuSansMono-BoldOblique.ttf"})
        files << kDejaVuDir + u'/' + QString::fromLatin1(file);
    files << kMaterialIconsFile << kLucideFile << kCupertinoIconsFile;
    return files;
}

QStringList FontRegistry::ensureBundledFonts()
{
    std::lock_guard lock(m_mutex);
    if (m_bundledDone)
        return m_missing;
    m_bundledDone = true;
    for (const QString& file : bundledFontFiles()) {
        if (!QFileInfo::exists(file) || QFontDatabase::addApplicationFont(file) < 0)
            m_missing << file;
    }
    // The styled icon font is optional: without it icons have their plain names only.
    if (QFileInfo::exists(kStyledMaterialIconsFile) &&
        QFontDatabase::addApplicationFont(kStyledMaterialIconsFile) >= 0)
        styledMaterialIcons = true;
    ++m_generation;
    if (!m_missing.isEmpty()) {
        reportIssue(IssueKind::Paint,
                    u"These font files are missing (run scripts/install-deps.sh): " +
                        m_missing.join(u", "));
    }
    return m_missing;
}

quorl::Result<QStringList> FontRegistry::registerFontFile(const QString& path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        return quorl::fail(QStringLiteral("font"), u"Cannot load the font file " + path);
    ++m_generation;
    return QFontDatabase::applicationFontFamilies(id);
}

quorl::Result<QStringList> FontRegistry::registerFontData(const QByteArray& data)
{
    const int id = QFontDatabase::addApplicationFontFromData(data);
    if (id < 0)
        return quorl::fail(QStringLiteral("font"), QStringLiteral("The font data cannot be read"));
    ++m_generation;
    return QFontDatabase::applicationFontFamilies(id);
}

QString FontRegistry::resolveFamily(const QString& requested)
{
    const QString name = requested.trimmed();
    if (name == u"monospace")
        return kMonospaceFamily;
    if (name == kMaterialIconsFamily && styledMaterialIcons)
        return kStyledMaterialIconsFamily;
    if (name.startsWith(kPackagePrefix)) {
        const qsizetype slash = name.indexOf(u'/', kPackagePrefix.size());
        if (slash >= 0 && slash + 1 < name.size())
            return name.mid(slash + 1);
    }
    return name;
}

QStringList FontRegistry::familyChain(const std::optional<QString>& family,
                                      const std::optional<QStringList>& fallback)
{
    QStringList chain;
    auto add = [&chain](const QString& requested) {
        const QString resolved = resolveFamily(requested);
        if (!resolved.isEmpty() && !chain.contains(resolved))
            chain << resolved;
    };
    if (family)
        add(*family);
    if (fallback) {
        for (const QString& f : *fallback)
            add(f);
    }
    add(kInterFamily);
    add(kDejaVuSansFamily);
    return chain;
}

} // namespace tk
