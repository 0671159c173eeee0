#pragma once

// QuorlStringsController: the translated texts of a rendered project. It holds one string table
// per locale (loaded from the project's "data/strings" files the first time the locale comes into
// effect), the locale the user chose ("system" follows the platform) and the locale in effect,
// and publishes them as one map in a reactive variable registered under "strings":
//
//   strings.title                       a text of the effective locale's table
//   strings.t('greeting', name: 'Ann')  a text with its {name} and {0} holes filled
//   strings.set('ru')                   switches the language (remembered under "locale")
//   strings.locale, strings.effectiveLocale
//
// Ownership: made by a runtime set-up through create(); the ambient scope holds it
// (stringsController) until dispose(). The scope must outlive the controller, or the controller
// must be disposed first. Engine thread only; tables load asynchronously and a load that
// completes after the sources were replaced is dropped.

#include "async/lifetime.h"
#include "base/value.h"
#include "base/value_map.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorofwd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlAmbientScope;
class QuorlDataLoaderInterface;
class QuorlStorageInterface;
class QuorlSubscribeVariable;

// Locale to the project path of its table file, in the order the files were found.
using QuorlStringSources = std::vector<std::pair<QString, QString>>;

// The string tables among the file names of the project's "data/strings" folder (names only, no
// subfolders): the ".arb" and ".json" files (any case), each under the locale its stem ends with
// after the last "_" (the whole stem without one), with the path "data/strings/<name>". In name
// order; a locale met twice keeps its first file.
[[nodiscard]] QuorlStringSources quorlStringSourcesOf(QStringList fileNames);

class QuorlStringsController : public std::enable_shared_from_this<QuorlStringsController> {
public:
    struct Options {
        std::optional<QString> fallbackLocale{};
        // Null: the engine's default scope.
        QuorlAmbientScope* scope = nullptr;
        QuorlStringSources sources{};
        std::shared_ptr<QuorlStorageInterface> storage{};
    };

    // Tables longer than this (UTF-16 code units) are not read.
    static constexpr qsizetype kMaxTableChars = qsizetype(16) << 20;

    [[nodiscard]] static std::shared_ptr<QuorlStringsController>
    create(QString initialLocale, std::shared_ptr<QuorlDataLoaderInterface> dataLoader,
           Options options);
    // The controller registered in the engine's default scope, or null.
    [[nodiscard]] static std::shared_ptr<QuorlStringsController> current();
    ~QuorlStringsController();
    QuorlStringsController(const QuorlStringsController&) = delete;
    QuorlStringsController& operator=(const QuorlStringsController&) = delete;

    // "system" or an available locale.
    const QString& locale() const { return m_locale; }
    // The chosen locale, or for "system" the system locale resolved against the available ones.
    [[nodiscard]] QString effectiveLocale() const;
    // The locales of the loaded tables, then those of the sources, without repeats.
    [[nodiscard]] QStringList locales() const;
    const QString& systemLocale() const { return m_systemLocale; }

    // Chooses "system" or an available locale and remembers it; anything else is ignored.
    void setLocale(const QString& locale);
    // The platform's language tag ("ru-RU"), from the ambient theme view.
    void setSystemLocale(const QString& tag);
    void setFallbackLocale(std::optional<QString> locale);
    // Replaces the table files; every loaded table is dropped.
    void setSources(QuorlStringSources sources);

    // Whether a table is still being read (a snapshot of the page waits for it).
    [[nodiscard]] bool isLoading() const { return !m_loading.empty(); }

    // The variable registered under "strings".
    const std::shared_ptr<QuorlSubscribeVariable>& variable() const { return m_variable; }
    // "t": the key's text in the effective locale with its holes filled.
    [[nodiscard]] QString translate(const ValueList& positional, const ValueMap& named) const;

    // Leaves the scope (and current()) when they still hold this controller.
    void dispose();

private:
    QuorlStringsController() = default;

    [[nodiscard]] bool isAvailable(const QString& locale) const;
    [[nodiscard]] QString resolveAvailable(const QString& tag) const;
    [[nodiscard]] const ValueMap* tableOf(const QString& locale) const;
    [[nodiscard]] std::optional<QString> sourceOf(const QString& locale) const;
    [[nodiscard]] Value compose() const;
    void republish();
    void remember(const QString& locale);
    void ensureLoaded(const QString& locale);
    QCoro::Task<void> loadTable(QString locale, QString path, std::uint64_t generation);
    [[nodiscard]] Value invokeSet(const ValueList& positional, const ValueMap& named);

    QuorlAmbientScope* m_scope = nullptr;
    LifetimeWatch m_scopeLifetime;
    std::vector<std::pair<QString, MapRef>> m_tables;
    QuorlStringSources m_sources;
    std::shared_ptr<QuorlDataLoaderInterface> m_dataLoader;
    std::shared_ptr<QuorlStorageInterface> m_storage;
    std::optional<QString> m_fallbackLocale;
    QString m_locale;
    QString m_systemLocale;
    std::shared_ptr<QuorlSubscribeVariable> m_variable;
    Value m_setOperation;
    Value m_translateOperation;
    // Moves on with every setSources: loads of older sources are dropped.
    std::uint64_t m_generation = 0;
    std::vector<QString> m_loading;
    bool m_disposed = false;
    LifetimeToken m_lifetime;
};

} // namespace quorl
