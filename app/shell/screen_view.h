#pragma once

// The editor interface's screens. QuorlScreenView shows one view of the interface project by its
// view path ("/main"): it makes a QuorlViewLoader that reads the view's source, parses it (inside
// the enclosing screen's document when it is nested in one, so the parent's imports and macros
// reach it), warms the images and data its first paint needs, and then shows the document through
// QuorlBuilder under the interface's runtime ambient. A different path means a new loader and a
// fresh load; the document, once loaded, stays shown through later loads.
//
// ContentGenerationView rebuilds the whole interface below it, with a 220 ms cross-fade, whenever
// the content source's generation moves on; every screen below it then loads again from the
// content now active.
//
// Engine thread only.

#include "async/notifier.h"
#include "async/subscription.h"
#include "async/task.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class QuorlRootElement;

// Loads one view: Initial, then Loading, then Loaded (with a version that grows with every load)
// or Error with the failure's text. Loads run one at a time, in the order asked for.
class QuorlViewLoader final : public std::enable_shared_from_this<QuorlViewLoader> {
public:
    using SourceLoader = std::function<Task<std::optional<QString>>(QString viewPath)>;

    enum class Phase { initial, loading, loaded, error };
    struct LoadState {
        Phase phase = Phase::initial;
        std::int64_t version = 0;
        QString error;
    };

    // `loader` none: the interface's shipped assets (loadFromAssetsFallback).
    QuorlViewLoader(std::shared_ptr<QuorlViewLoader> parent, QString viewPath, SourceLoader loader);
    ~QuorlViewLoader();

    // Asks for a load; the constructor does not, the owner calls it once.
    void load();
    // A closed loader yields nothing more; a load in flight finishes without its Loaded state.
    void close();

    [[nodiscard]] const LoadState& state() const { return m_state; }
    [[nodiscard]] const std::shared_ptr<QuorlRootElement>& root() const { return m_root; }
    [[nodiscard]] const QString& viewPath() const { return m_viewPath; }
    [[nodiscard]] Subscription onChange(std::function<void()> listener)
    {
        return m_changes.addListener(std::move(listener));
    }

    // The interface's shipped view: "assets/sealed/editor_ui/quorl" + path + ".quorl" from the
    // renderer's content bundle, a "/" put in front of the path when it has none.
    [[nodiscard]] static Task<std::optional<QString>> loadFromAssetsFallback(QString viewPath);

    // Where screens read views: the development folder's loader when one is set, else this
    // engine's content source's (set by the window's set-up), else none.
    static void setContentViewLoader(std::function<SourceLoader()> provider);
    [[nodiscard]] static SourceLoader chooseSourceLoader();

private:
    [[nodiscard]] Task<> runLoad();
    void publish(LoadState state);

    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<QuorlViewLoader> m_parent;
    QString m_viewPath;
    SourceLoader m_loader;
    LoadState m_state;
    std::shared_ptr<QuorlRootElement> m_root;
    ChangeNotifier m_changes;
};

class QuorlScreenView final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString viewPath;
    };
    TK_VIEW_CLASS(QuorlScreenView)
    TK_VIEW_FACTORY(QuorlScreenView)
    explicit QuorlScreenView(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

class ContentGenerationView final : public tk::StatefulView {
public:
    using Builder = std::function<tk::ViewPtr(tk::BuildContext&, std::int64_t generation)>;

    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<ValueNotifier<std::int64_t>> generation;
        Builder builder;
        Duration duration = Duration::fromMilliseconds(220);
    };
    TK_VIEW_CLASS(ContentGenerationView)
    TK_VIEW_FACTORY(ContentGenerationView)
    explicit ContentGenerationView(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
