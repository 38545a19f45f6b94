// The frame's document area: a QMdiArea whose sub-windows are the document
// windows that procedures open while the frame is open.
//
// make_document_area gives the area for a frame's client area: it scrolls
// when a document window does not fit it, and the frame's keys move between
// its document windows as in other multiple-document programs:
//   Ctrl+F6, Ctrl+Tab              activate the next document window
//   Ctrl+Shift+F6, Ctrl+Shift+Tab  the previous one
//   Ctrl+F4 and the platform's     the active one's system menu's Close,
//   close key (Ctrl+W)             which asks the window to close as its
//                                  close button does
//   Alt+minus                      opens the active one's system menu
//                                  (restore, move, minimise, close)
//
// add_document puts a window's widget into a new sub-window with the widget's
// title and icon (the frame's, when the widget has none of its own), a system
// menu, a minimise and a close button (the widget keeps its
// fixed size, so there is nothing to maximise), places it (at `position`, or
// centred in the visible part of the area) with its title bar inside the
// area, shows and activates it. `activation` hears each change of whether it
// is the area's active document window, from before it is shown. The
// sub-window never closes by itself: its close button and its system menu's
// Close ask the widget to close, which decides.
// remove_document takes the widget out again (it becomes a hidden window of
// its own) and deletes the sub-window.
//
// document_margins is what a sub-window adds around its widget (frame and
// title bar) in the current style.
//
// Tab, Shift+Tab or a mnemonic moving the focus to a control of a document
// window scrolls the area so that the control is in its visible part.
//
// arrange_documents tiles (or cascades) the document windows, each kept at
// the size its window fixes. arrange_icons lines the minimised document
// windows up along the bottom of the area, left to right in the area's
// order. activate_document makes one the active document window, restoring
// it when it is minimised.
//
// Internal to runtime/ui.
#pragma once

#include <QSize>
#include <functional>
#include <optional>

class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QPoint;
class QWidget;

namespace rt::ui {

QMdiArea* make_document_area(QMainWindow& frame);
QMdiSubWindow* add_document(QMdiArea& area, QWidget& widget, const std::optional<QPoint>& position,
                            const std::function<void(bool active)>& activation);
void remove_document(QMdiSubWindow& document, QWidget& widget);
QSize document_margins();
void arrange_documents(QMdiArea& area, bool tile);
void arrange_icons(QMdiArea& area);
void activate_document(QMdiArea& area, QMdiSubWindow& document);

}  // namespace rt::ui
