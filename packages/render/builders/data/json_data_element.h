#pragma once

// "JsonData": loads a data file of the project (".json" as one document, ".jsonl" one value per
// line) through the data loader, publishes the decoded value, its item count, whether it has
// loaded and a load error, and shows its "loading", "error" or "ready" child.
//
//   JsonData src:'data/products.json' data:@products count:@count
//     Text 'Loading…' id:'loading'
//     Column id:'ready'
//       ...
//
// "src" (else "file") names the file; without one the element shows its "ready" child and reads
// nothing. The text of a file is loaded once per runtime scope and kept until clearMemo(), so
// every element naming it shares one load, and an edited file is read again only after a clear.
// The outputs must be variables when given (anything else fails the build).
//
// Engine thread only. A load that completes after the view was unmounted or pointed at another
// file is dropped (generation counter).

#include "render/builder_kinds.h"
#include "render/builders/lifecycle_slots.h"
#include "render/data/shared_load.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorl {

class QuorlDataLoaderInterface;
class QuorlSubscribeVariable;

using QuorlJsonDataLoad = QuorlSharedLoad<std::optional<QString>>;

class QuorlJsonDataBuilder final : public QuorlMultiWidgetBuilder,
                                   public QuorlNonVisualMixin,
                                   public QuorlVariantContainerMixin {
public:
    explicit QuorlJsonDataBuilder(std::shared_ptr<QuorlDataLoaderInterface> loader)
        : m_loader(std::move(loader))
    {}
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;

    // The memoised load of the path in the scope (empty id: no scope): the running or finished
    // load when there is one, else a new one through `loader`.
    [[nodiscard]] static std::shared_ptr<QuorlJsonDataLoad>
    memoLoad(const std::shared_ptr<QuorlDataLoaderInterface>& loader, const QString& path,
             const QString& scopeId);
    // How many file loads of this engine are under way.
    [[nodiscard]] static int pendingLoads();
    // Forgets every memoised load of this engine; loads under way still finish for their waiters.
    static void clearMemo();
    // Registers the precache warm-up of data files with the loader (the default scope's memo).
    static void installWarmer(std::shared_ptr<QuorlDataLoaderInterface> loader);

private:
    std::shared_ptr<QuorlDataLoaderInterface> m_loader;
};

class QuorlJsonDataWidget final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        QString path;
        std::shared_ptr<QuorlSubscribeVariable> data{};
        std::shared_ptr<QuorlSubscribeVariable> count{};
        std::shared_ptr<QuorlSubscribeVariable> loaded{};
        std::shared_ptr<QuorlSubscribeVariable> error{};
        std::shared_ptr<QuorlDataLoaderInterface> loader{};
        QString scopeId;
        QuorlLifecycleSlots slots{};
    };
    TK_VIEW_CLASS(QuorlJsonDataWidget)
    TK_VIEW_FACTORY(QuorlJsonDataWidget)
    explicit QuorlJsonDataWidget(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
