/*
 * Maps the toolkit's cursors to Qt's predefined shapes with one switch that holds no state.
 * Several cursors share a shape where Qt has no closer match, so the mapping cannot be reversed.
 */
#include "toolkit/hosts/cursor_shapes.h"

namespace tk {

Qt::CursorShape cursorShapeFor(MouseCursor cursor)
{
    // There is no default label, so a compiler that checks enum switches can report an enumerator
    // added without a case.
    switch (cursor) {
    case MouseCursor::none:
        return Qt::BlankCursor;
    case MouseCursor::basic:
    case MouseCursor::contextMenu:
    case MouseCursor::disappearing:
    case MouseCursor::uncontrolled:
    case MouseCursor::defer:
        return Qt::ArrowCursor;
    case MouseCursor::click:
        return Qt::PointingHandCursor;
    case MouseCursor::forbidden:
    case MouseCursor::noDrop:
        return Qt::ForbiddenCursor;
    case MouseCursor::wait:
        return Qt::WaitCursor;
    case MouseCursor::progress:
        return Qt::BusyCursor;
    case MouseCursor::help:
        return Qt::WhatsThisCursor;
    case MouseCursor::text:
    case MouseCursor::verticalText:
        return Qt::IBeamCursor;
    case MouseCursor::cell:
    case MouseCursor::precise:
    case MouseCursor::zoomIn:
    case MouseCursor::zoomOut:
        return Qt::CrossCursor;
    case MouseCursor::move:
    case MouseCursor::allScroll:
        return Qt::SizeAllCursor;
    case MouseCursor::grab:
        return Qt::OpenHandCursor;
    case MouseCursor::grabbing:
        return Qt::ClosedHandCursor;
    case MouseCursor::alias:
        return Qt::DragLinkCursor;
    case MouseCursor::copy:
        return Qt::DragCopyCursor;
    case MouseCursor::resizeLeftRight:
    case MouseCursor::resizeLeft:
    case MouseCursor::resizeRight:
        return Qt::SizeHorCursor;
    case MouseCursor::resizeUpDown:
    case MouseCursor::resizeUp:
    case MouseCursor::resizeDown:
        return Qt::SizeVerCursor;
    // Qt's FDiag shape is the diagonal from top left to bottom right, BDiag the one from top right
    // to bottom left; a single corner takes the shape of its whole diagonal.
    case MouseCursor::resizeUpLeftDownRight:
    case MouseCursor::resizeUpLeft:
    case MouseCursor::resizeDownRight:
        return Qt::SizeFDiagCursor;
    case MouseCursor::resizeUpRightDownLeft:
    case MouseCursor::resizeUpRight:
    case MouseCursor::resizeDownLeft:
        return Qt::SizeBDiagCursor;
    case MouseCursor::resizeColumn:
        return Qt::SplitHCursor;
    case MouseCursor::resizeRow:
        return Qt::SplitVCursor;
    }
    // Reached by a value outside the listed cursors, such as an integer cast to the enum.
    return Qt::ArrowCursor;
}

} // namespace tk
