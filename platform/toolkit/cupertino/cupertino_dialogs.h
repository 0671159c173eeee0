#pragma once

// The iOS alert and action sheet, and their buttons.
//
//   CupertinoAlertDialog   a 270-wide rounded panel of translucent material over a blur of what
//                          is behind it: title and content, then the actions under a hairline,
//                          side by side when there are two that each fit half the width,
//                          stacked otherwise
//   CupertinoActionSheet   panels rising from the bottom edge: a title and message over the
//                          actions, and the cancel button apart below them
//   CupertinoDialogAction, CupertinoActionSheetAction
//                          a row of centred text in the primary colour, bold as the default
//                          action, red as a destructive one; grey behind while pressed. A dialog
//                          action without onPressed is disabled; a sheet action without one
//                          still shows pressed and does nothing.
//
// They are plain views: a route (the navigator's dialogs) makes them modal.
//
// Engine thread only.

#include "toolkit/widgets/component.h"

#include <functional>
#include <vector>

namespace tk {

class CupertinoAlertDialog final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr title{};
        ViewPtr content{};
        std::vector<ViewPtr> actions{};
    };
    TK_VIEW_CLASS(CupertinoAlertDialog)
    TK_VIEW_FACTORY(CupertinoAlertDialog)
    explicit CupertinoAlertDialog(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class CupertinoActionSheet final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr title{};
        ViewPtr message{};
        std::vector<ViewPtr> actions{};
        ViewPtr cancelButton{};
    };
    TK_VIEW_CLASS(CupertinoActionSheet)
    TK_VIEW_FACTORY(CupertinoActionSheet)
    explicit CupertinoActionSheet(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

struct CupertinoActionProps {
    KeyPtr key{};
    std::function<void()> onPressed{};
    bool isDefaultAction = false;
    bool isDestructiveAction = false;
    ViewPtr child{};
};

class CupertinoDialogAction final : public StatefulView {
public:
    using Props = CupertinoActionProps;
    TK_VIEW_CLASS(CupertinoDialogAction)
    TK_VIEW_FACTORY(CupertinoDialogAction)
    explicit CupertinoDialogAction(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

class CupertinoActionSheetAction final : public StatefulView {
public:
    using Props = CupertinoActionProps;
    TK_VIEW_CLASS(CupertinoActionSheetAction)
    TK_VIEW_FACTORY(CupertinoActionSheetAction)
    explicit CupertinoActionSheetAction(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk
