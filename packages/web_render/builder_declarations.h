/*
 * Supplies two macros that write the class declaration of a web builder, one for elements with a
 * single child and one for those with a list of children. A macro only declares build; its body
 * must be defined in a source file, as box_builders.cpp does, or the program does not link.
 */
#pragma once

// Declares a constant, stateless web builder class whose only member is its build. The class
// name is also the name the register's table gives it.

#include "web_render/web_builder.h"

// #ClassName turns the argument into text, so renaming a class also changes what className
// returns. The closing semicolon is left to the place of use.
#define QUORL_DECLARE_WEB_WIDGET_BUILDER(ClassName)                                                \
    class ClassName final : public WebWidgetBuilder {                                              \
    public:                                                                                        \
        using WebWidgetBuilder::WebWidgetBuilder;                                                  \
        QString className() const override { return QStringLiteral(#ClassName); }                  \
        WebNode* build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const override; \
    }

#define QUORL_DECLARE_WEB_MULTI_BUILDER(ClassName)                                                 \
    class ClassName final : public WebMultiBuilder {                                               \
    public:                                                                                        \
        using WebMultiBuilder::WebMultiBuilder;                                                    \
        QString className() const override { return QStringLiteral(#ClassName); }                  \
        WebNode* build(WebNodeArena& nodes, QuorlElement& element,                                 \
                       const std::vector<WebNode*>& children) const override;                      \
    }
