#pragma once

// BrandKitDraft: the editable working copy of one brand kit while the studio's brand kit editor
// is open. The edit screen owns exactly one draft, seeds it from the stored kit's view
// (seedFrom), turns the action strings of its markup into the draft's operations and saves what
// toSave returns; the "BrandKitDraftData" element observes the draft and publishes it.
//
// Everything the user types is kept as typed, untrimmed. Texts are trimmed and numbers parsed
// only when the draft is published or turned into a save request; rows with a blank key or an
// unreadable required number are left out of the save request. The draft never rejects input:
// invalid indices, unknown paths and unknown field names change nothing.
//
// "Marks changed" below means: `dirty` becomes true, then the listeners are told. Listeners are
// called synchronously, in the order they were added, inside the mutating call.
//
// The engine's slots currentDraft() and BrandKitEditing::sections() are how the edit screen
// hands its draft and its native sections to the studio's elements.
//
// Engine thread only.

#include "ai_ui/chrome/editor_chrome_islands.h"
#include "editor_core/brand_kit_view.h"

#include "async/notifier.h"
#include "base/value.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

// ---- Size classes

// Every loop over size classes follows this order.
inline constexpr std::array<QStringView, 3> kDraftSizeClasses = {u"compact", u"medium",
                                                                 u"expanded"};

// One number per size class, in the order of kDraftSizeClasses.
using SizeClassNumbers = std::array<double, 3>;
// One text per size class, in the order of kDraftSizeClasses.
using SizeClassTexts = std::array<QString, 3>;

inline constexpr SizeClassNumbers kDraftDefaultBreakpoints = {0, 600, 1240};
inline constexpr SizeClassNumbers kDraftDefaultResponsive = {0.9, 0.95, 1.0};

// The position of a size class in kDraftSizeClasses, or none for any other name.
[[nodiscard]] std::optional<std::size_t> draftSizeClassIndex(QStringView name);

// ---- Texts and numbers

// The text of a number for an input field: whole numbers without a fraction part (16.0 gives
// "16"), others as the shortest decimal text that reads back as the same number (1.5 gives
// "1.5"). Non-finite numbers are written "NaN", "Infinity" and "-Infinity".
[[nodiscard]] QString draftNumberText(double number);

// A typed number, trimmed and read as an integer first, then as a decimal: an int Value, a
// double Value, or none. Non-finite decimals ("NaN", "Infinity") count as unreadable, so they
// never reach a saved kit.
[[nodiscard]] std::optional<Value> parseDraftNumber(QStringView text);

// "brand" for the roles "primary", "accent", "secondary" and "brand"; "semantic" for "success",
// "warning", "error", "danger" and "info"; "neutrals" for every other role.
[[nodiscard]] QString colorGroupOf(QStringView role);

// ---- Rows

struct DraftColor {
    QString token;
    QString light;
    QString dark;
    // Such as "primary" or "neutral".
    QString role;
    friend bool operator==(const DraftColor&, const DraftColor&) = default;
};

struct DraftStyle {
    QString name;
    QString size;
    QString weight;
    QString lineHeight;
    QString tracking;
    QString color;
    // None: the draft's default family applies.
    std::optional<QString> fontFamily;
    friend bool operator==(const DraftStyle&, const DraftStyle&) = default;
};

// A spacing or radius token: one value, or one text per size class. A per-class token keeps its
// single `value` only for when it is switched back to one value.
struct DraftToken {
    std::optional<SizeClassTexts> classValues;
    QString name;
    QString value;

    // From a stored token: a number gives a single-value token; a map gives a per-class token of
    // its size-class entries whose values are numbers (other entries are ignored).
    [[nodiscard]] static DraftToken fromValue(const QString& name, const Value& stored);
    // A per-class token with the number of each class, or an empty text for a class without one.
    [[nodiscard]] static DraftToken
    perClass(const std::array<std::optional<double>, 3>& numbersByClass, const QString& name);

    [[nodiscard]] bool isPerClass() const { return classValues.has_value(); }
    // Single value to per-class: every class gets the trimmed value. Per-class to single value:
    // the trimmed "expanded" text becomes the value when it is not empty.
    void togglePerClass();
    // The stored form: the number of a single value, or a map of size class to number of the
    // classes whose text reads as a number; none when nothing reads.
    [[nodiscard]] std::optional<Value> toToken() const;

    friend bool operator==(const DraftToken&, const DraftToken&) = default;
};

struct DraftShadow {
    QString name;
    double x = 0;
    double y = 0;
    double blur = 0;
    double spread = 0;
    QString color;
    friend bool operator==(const DraftShadow&, const DraftShadow&) = default;
};

struct DraftLogo {
    QString name;
    QString path;
    QString tint;
    friend bool operator==(const DraftLogo&, const DraftLogo&) = default;
};

struct DraftComponent {
    // The markup source of one macro.
    QString source;

    // The name after the "@" of the first line that, trimmed, starts with "@" and names one
    // (the text up to the first white space); empty when no line does.
    [[nodiscard]] QString macroName() const;

    friend bool operator==(const DraftComponent&, const DraftComponent&) = default;
};

// ---- The draft

class BrandKitDraft final : public ChangeNotifier {
public:
    // The source of a component added by addComponent.
    static const QString kNewComponentSource;

    BrandKitDraft() = default;

    // ---- Fields, as the user typed them
    const QString& uid() const { return m_uid; }
    const QString& name() const { return m_name; }
    const QString& defaultFamily() const { return m_defaultFamily; }
    const QString& fontFamilyMono() const { return m_fontFamilyMono; }
    const std::vector<DraftColor>& colors() const { return m_colors; }
    const std::vector<DraftStyle>& styles() const { return m_styles; }
    const std::vector<DraftToken>& spacing() const { return m_spacing; }
    const std::vector<DraftToken>& radii() const { return m_radii; }
    const std::vector<DraftShadow>& shadows() const { return m_shadows; }
    const std::vector<DraftLogo>& logos() const { return m_logos; }
    const std::vector<DraftComponent>& components() const { return m_components; }
    // Font family to the path of its font file in the kit folder, in the order added.
    const std::vector<std::pair<QString, QString>>& fontAssets() const { return m_fontAssets; }
    const std::vector<BrandKitIconSet>& iconSets() const { return m_iconSets; }
    const SizeClassNumbers& breakpoints() const { return m_breakpoints; }
    const SizeClassNumbers& responsive() const { return m_responsive; }
    const QString& voiceTone() const { return m_voiceTone; }
    // Comma-separated.
    const QString& voiceForbidden() const { return m_voiceForbidden; }
    // Comma-separated.
    const QString& voiceKeywords() const { return m_voiceKeywords; }
    const QStringList& voiceGood() const { return m_voiceGood; }
    const QStringList& voiceBad() const { return m_voiceBad; }
    // Unsaved changes.
    bool dirty() const { return m_dirty; }
    // Counts the changes made since the draft was made; a save remembers the count it wrote.
    std::uint64_t edits() const { return m_edits; }
    // A save is in progress.
    bool saving() const { return m_saving; }
    // What went wrong with the last save, delete or library copy, for the person; empty when
    // nothing did.
    const QString& problem() const { return m_problem; }
    // Seeded at least once.
    bool loaded() const { return m_loaded; }
    // The names of the projects that use the kit; none until known.
    const std::optional<QStringList>& usage() const { return m_usage; }
    bool canDelete() const { return m_canDelete; }

    // ---- Loading and saving

    // Replaces every field with the view's (a reload too): loaded, clean, deletable; `usage` and
    // `saving` stay. Notifies.
    void seedFrom(const BrandKitView& view, const QString& uid);
    // What a save writes; the draft does not change.
    [[nodiscard]] BrandKitSaveRequest toSave() const;
    // A short description of the kit for the agent: "uid", "name", "colors", "fontFamily",
    // "textStyles".
    [[nodiscard]] Value contextSnapshot() const;
    // These notify without marking changed.
    void setUsage(QStringList usage);
    void setSaving(bool saving);
    void setProblem(QString problem);
    // Clean, unless the draft changed after the save that wrote `savedEdits` began: those
    // later edits are not on disk yet.
    void markSaved(std::uint64_t savedEdits);

    // ---- Edits by path ("name", "voice.tone", "colors.2.light", "breakpoints.medium.width")

    void setField(const QString& path, const QString& value);
    // Breakpoint widths and factors and shadow offsets as numbers; every other path gets the
    // number's text through setField.
    void setNumber(const QString& path, double value);

    // ---- Rows

    // Role "primary" for the group "brand", "success" for "semantic", "neutral" for any other.
    void addColor(QStringView group);
    void removeColor(int index);
    // Fills the nine neutral colour tokens from the primary (and accent) colour; false, with
    // nothing changed, when the primary colour is missing or unreadable.
    bool generateNeutrals();
    void addStyle();
    void removeStyle(int index);
    void addComponent();
    void removeComponent(int index);
    // "spacing", "radii" or "shadows"; any other kind adds nothing.
    void addToken(QStringView kind);
    // Any collection of setField's paths: "colors", "styles", "spacing", "radii", "shadows",
    // "logos", "components".
    void removeToken(QStringView collection, int index);
    // Spacing and radius tokens only.
    void toggleTokenPerClass(QStringView collection, int index);

    // ---- Fonts and icons

    void applyStyleFont(int index, const QString& family, const QString& assetPath);
    void clearStyleFont(int index);
    void applyDefaultFont(const QString& family, const QString& assetPath);
    // Replaces any set of the same slug; the set goes to the end, not styled.
    void applyIconSet(const QString& family, const QString& path, const QString& slug);
    void removeIconSet(int index);

    // The style's trimmed own family when not blank, else the trimmed default family; empty for
    // an invalid index.
    [[nodiscard]] QString resolvedFamily(int index) const;
    // The trimmed default family and own families of the styles, blank ones left out.
    [[nodiscard]] QSet<QString> referencedFamilies() const;

private:
    void markChanged();
    void setFontAsset(const QString& family, const QString& assetPath);
    // Writes one field of row `index` of the collection; false when nothing was written.
    bool writeRow(QStringView collection, std::int64_t index, QStringView field,
                  const QString& value);
    // Removes row `index` of the collection; false when there is no such row.
    bool removeRow(QStringView collection, int index);
    QStringList* voiceList(QStringView which);

    QString m_uid;
    QString m_name;
    QString m_defaultFamily;
    QString m_fontFamilyMono;
    std::vector<DraftColor> m_colors;
    std::vector<DraftStyle> m_styles;
    std::vector<DraftToken> m_spacing;
    std::vector<DraftToken> m_radii;
    std::vector<DraftShadow> m_shadows;
    std::vector<DraftLogo> m_logos;
    std::vector<DraftComponent> m_components;
    std::vector<std::pair<QString, QString>> m_fontAssets;
    std::vector<BrandKitIconSet> m_iconSets;
    SizeClassNumbers m_breakpoints = kDraftDefaultBreakpoints;
    SizeClassNumbers m_responsive = kDraftDefaultResponsive;
    QString m_voiceTone;
    QString m_voiceForbidden;
    QString m_voiceKeywords;
    QStringList m_voiceGood;
    QStringList m_voiceBad;
    bool m_dirty = false;
    std::uint64_t m_edits = 0;
    bool m_saving = false;
    QString m_problem;
    bool m_loaded = false;
    std::optional<QStringList> m_usage;
    bool m_canDelete = false;
};

// ---- The edit screen's slots in the engine

// The draft of the brand kit edit screen that is open, or none. The edit screen sets it each
// time it builds its markup frame and clears it when it goes; "BrandKitDraftData" reads it.
[[nodiscard]] std::shared_ptr<BrandKitDraft> currentDraft();
void setCurrentDraft(std::shared_ptr<BrandKitDraft> draft);

class BrandKitEditing {
public:
    // The native sections the edit screen offers its document by island name; the studio's
    // island table starts from a copy of them. Empty unless an edit screen is open.
    [[nodiscard]] static const EditorIslands& sections();
    static void setSections(EditorIslands sections);
    // Back to the empty map.
    static void resetSections();
};

} // namespace quorl
