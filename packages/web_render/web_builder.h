#pragma once

// The frame every web builder shares. A builder turns one element (with its compiled first child,
// or its compiled children) into a WebNode, or into nothing. Builders are constant and stateless:
// one instance serves every page of every compiler. They read parameters only through
// ElementRead at call time, touch nothing but the node they return and the child nodes they were
// given, and accept an absent child and an empty child list: the compiler calls them again
// without children, after writing sample values into the element, to find which styles follow a
// reactive value.

#include <QString>

#include <optional>
#include <vector>

namespace quorl {

class QuorlElement;
class WebNode;
class WebNodeArena;

class WebBuilder {
public:
    enum class Kind { widget, multi };

    explicit WebBuilder(QString name)
        : m_name(std::move(name))
    {}
    virtual ~WebBuilder();
    WebBuilder(const WebBuilder&) = delete;
    WebBuilder& operator=(const WebBuilder&) = delete;

    // The element name the builder is registered under.
    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] virtual Kind kind() const = 0;
    // The class name of the builder ("TextWebBuilder"), for the register's table and its tests.
    [[nodiscard]] virtual QString className() const = 0;
    // True for a row whose builder is not written yet: the compiler treats the element as
    // unsupported ("web_unsupported_element").
    [[nodiscard]] virtual bool isPending() const { return false; }

private:
    QString m_name;
};

// Builds from the element and its compiled first child (null when there is none).
class WebWidgetBuilder : public WebBuilder {
public:
    using WebBuilder::WebBuilder;
    Kind kind() const final { return Kind::widget; }
    [[nodiscard]] virtual WebNode* build(WebNodeArena& nodes, QuorlElement& element,
                                         WebNode* child) const = 0;
};

// Builds from the element and its compiled children (possibly none).
class WebMultiBuilder : public WebBuilder {
public:
    using WebBuilder::WebBuilder;
    Kind kind() const final { return Kind::multi; }
    [[nodiscard]] virtual WebNode* build(WebNodeArena& nodes, QuorlElement& element,
                                         const std::vector<WebNode*>& children) const = 0;
};

// Renders only the element's child (nothing without one).
class PassthroughWebBuilder final : public WebWidgetBuilder {
public:
    using WebWidgetBuilder::WebWidgetBuilder;
    QString className() const override { return QStringLiteral("PassthroughWebBuilder"); }
    WebNode* build(WebNodeArena&, QuorlElement&, WebNode* child) const override { return child; }
};

// A register row whose builder class belongs to a later part of the web compiler: it keeps the
// class name the row names and builds nothing.
class PendingWebBuilder final : public WebWidgetBuilder {
public:
    PendingWebBuilder(QString name, QString className, Kind kind)
        : WebWidgetBuilder(std::move(name))
        , m_className(std::move(className))
        , m_declaredKind(kind)
    {}
    QString className() const override { return m_className; }
    bool isPending() const override { return true; }
    // The kind the finished builder will have.
    Kind declaredKind() const { return m_declaredKind; }
    WebNode* build(WebNodeArena&, QuorlElement&, WebNode*) const override { return nullptr; }

private:
    QString m_className;
    Kind m_declaredKind;
};

// The configuration of a toggle input builder (slider, checkbox, radio, switch).
struct WebControlConfig {
    QString inputType;
    QString valueParameter;
    QString htmlProperty;
    // None for a radio.
    std::optional<QString> coercion;
    QString changeEvent;
};

// The value controls (slider, checkbox, radio, switch): a drawn shell of "rctl" spans, with a
// transparent input laid over it when the value follows a variable or an expression. Built in
// toggle_builders.cpp.
class WebControlBuilder final : public WebWidgetBuilder {
public:
    WebControlBuilder(QString name, QString className, WebControlConfig config)
        : WebWidgetBuilder(std::move(name))
        , m_className(std::move(className))
        , m_config(std::move(config))
    {}
    QString className() const override { return m_className; }
    const WebControlConfig& config() const { return m_config; }
    WebNode* build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const override;

private:
    QString m_className;
    WebControlConfig m_config;
};

} // namespace quorl
