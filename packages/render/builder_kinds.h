#pragma once

// The kinds of element builders. An element builder is the one object per element name that
// makes that element's view (or component node, or route description) from the element's
// parameters; the register (element_register.h) maps names to builders and the pipeline
// (pipeline.h) calls them.
//
//   QuorlWidgetBuilder       build(params, child view)      -> view or null
//   QuorlMultiWidgetBuilder  build(params, child elements)  -> view or null (builds its children)
//   QuorlComponentBuilder    a motion component node and the views it bridges
//   QuorlChildSpecBuilder    build(params, child specs)     -> a route description
//
// Marker traits are empty base classes that a builder class also derives from; the pipeline and
// the inspector test for them (QuorlElementBuilder::has<Trait>()).
//
// A builder holds no per-element state: one instance serves every element of its name in one
// engine, and is used on that engine's thread only. A build may throw; the pipeline contains
// what a wrapped build throws, and the toolkit's guarded build catches the rest.

#include "base/result.h"

#include "toolkit/widgets/view.h"

#include "vocabulary/builder_type.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace quorl {

class QuorlElement;
class QuorlParams;
class QuorlRegister;

using QuorlElementRef = std::shared_ptr<QuorlElement>;
using QuorlParamsRef = std::shared_ptr<const QuorlParams>;

// ---- Traits

// Publishes data or behaviour rather than drawing (State, Storage, HttpData): the inspector marks
// its views non-visual, and sliver detection looks through it to its children.
class QuorlNonVisualMixin {};
// Positions its child in the parent's layout (Expanded, Positioned): never wrapped for the
// inspector.
class QuorlParentDataMixin {};
// Its view is a sliver; a failed build is put into a sliver adapter.
class QuorlSliverMixin {};
// A scroll viewport (ListView, PageView); carries no behaviour in the pipeline.
class QuorlViewportMixin {};
// Chooses among variant children (Switcher, the data elements); listed by the register.
class QuorlVariantContainerMixin {};

// ---- Kinds

class QuorlElementBuilder {
public:
    virtual ~QuorlElementBuilder();

    [[nodiscard]] virtual BuilderType builderType() const = 0;

    // The element name the builder serves; set by the register when the builder is added.
    const QString& name() const { return m_name; }
    void setName(QString name) { m_name = std::move(name); }

    // Whether the builder's class carries the trait.
    template <class Trait> [[nodiscard]] bool has() const
    {
        return dynamic_cast<const Trait*>(this) != nullptr;
    }

    // Whether the builder only stands in for one not built yet (placeholder_builders.h).
    [[nodiscard]] virtual bool isPlaceholder() const { return false; }

protected:
    QuorlElementBuilder() = default;
    explicit QuorlElementBuilder(QString name)
        : m_name(std::move(name))
    {}

private:
    QString m_name;
};

using QuorlElementBuilderRef = std::shared_ptr<QuorlElementBuilder>;

// Gets its single included child already built (or null).
class QuorlWidgetBuilder : public QuorlElementBuilder {
public:
    using QuorlElementBuilder::QuorlElementBuilder;
    BuilderType builderType() const final { return BuilderType::widget; }
    [[nodiscard]] virtual tk::ViewPtr build(const QuorlParamsRef& params,
                                            const tk::ViewPtr& child) const = 0;
};

// Gets its included child elements unbuilt and builds them itself (usually through the pipeline),
// so it can lay them out, repeat them or pick among them.
class QuorlMultiWidgetBuilder : public QuorlElementBuilder {
public:
    using QuorlElementBuilder::QuorlElementBuilder;
    BuilderType builderType() const final { return BuilderType::multiWidget; }
    [[nodiscard]] virtual tk::ViewPtr build(const QuorlParamsRef& params,
                                            const std::vector<QuorlElementRef>& children) const = 0;
};

// A motion component node. The motion components make the two views that show a node (one over a
// single bridged child view, one over several).
class QuorlComponentNode {
public:
    virtual ~QuorlComponentNode();
    [[nodiscard]] virtual tk::ViewPtr singleChildView(tk::ViewPtr child) const = 0;
    [[nodiscard]] virtual tk::ViewPtr multiChildView(std::vector<tk::ViewPtr> children) const = 0;
};

struct QuorlComponentBuild {
    // Null when the element gives no node.
    std::shared_ptr<const QuorlComponentNode> node;
    // The views of the child elements the node bridges, in order.
    std::vector<tk::ViewPtr> bridgedViews;
    bool manyChildren = false;
};

// Elements named "*" + a word (*Rect, *Scene).
class QuorlComponentBuilder : public QuorlElementBuilder {
public:
    using QuorlElementBuilder::QuorlElementBuilder;
    BuilderType builderType() const final { return BuilderType::component; }
    [[nodiscard]] virtual QuorlComponentBuild buildComponent(const QuorlElementRef& element,
                                                             const QuorlRegister& reg) const = 0;
};

// A plain description object a logic builder makes (a route), not a view.
class QuorlChildSpec {
public:
    virtual ~QuorlChildSpec();
};

using QuorlChildSpecRef = std::shared_ptr<const QuorlChildSpec>;

class QuorlChildSpecBuilder : public QuorlElementBuilder {
public:
    using QuorlElementBuilder::QuorlElementBuilder;
    BuilderType builderType() const final { return BuilderType::logic; }
    [[nodiscard]] virtual QuorlChildSpecRef
    build(const QuorlParamsRef& params, const std::vector<QuorlChildSpecRef>& children) const = 0;
};

// "Macros" and "Chain": a macro expansion or an element chain renders as its single included
// child. Without a child the build fails (the pipeline handles it like any failing build).
class QuorlProxyBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

// What a builder throws when it cannot build; the pipeline shows what() as the message.
class QuorlBuildFailure : public std::exception {
public:
    explicit QuorlBuildFailure(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace quorl
