/*
 * Turns the panel widget's own input into panel events: close requests, left and right clicks and
 * double clicks on its background, and key presses. Each is passed to RaisePanelEvent with the
 * panel's handle, but only while PanelTakesInput allows it. Every mouse and key event is accepted
 * even when nothing is raised, so none travels on to a parent widget. Mouse positions are passed
 * as y first, then x.
 */
#include "platform/ui/panel_widget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/ui/events.h"
#include "platform/ui/registry.h"
#include "platform/ui/ui.h"

namespace mirx::ui {

PanelWidget::PanelWidget(int handle, QWidget* parent) : QWidget(parent), handle_(handle) {
    // The background is filled, so a panel colour set in the palette shows.
    setAutoFillBackground(true);
    // Click focus lets a click on the background give the panel the focus, and so its key presses.
    setFocusPolicy(Qt::ClickFocus);
}

void PanelWidget::closeEvent(QCloseEvent* event) {
    // The program decides whether the window goes: it gets the event and the window stays.
    event->ignore();
    if (PanelTakesInput(handle_))
        RaisePanelEvent(handle_, EVENT_CLOSE, 0, 0);
}

void PanelWidget::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!PanelTakesInput(handle_))
        return;
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        RaisePanelEvent(handle_, EVENT_LEFT_CLICK, p.y(), p.x());
    } else if (event->button() == Qt::RightButton) {
        RaisePanelEvent(handle_, EVENT_RIGHT_CLICK, p.y(), p.x());
    }
}

void PanelWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (!PanelTakesInput(handle_))
        return;
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        RaisePanelEvent(handle_, EVENT_LEFT_DOUBLE_CLICK, p.y(), p.x());
    } else if (event->button() == Qt::RightButton) {
        RaisePanelEvent(handle_, EVENT_RIGHT_DOUBLE_CLICK, p.y(), p.x());
    }
}

void PanelWidget::keyPressEvent(QKeyEvent* event) {
    event->accept();
    // A modifier key pressed on its own raises nothing.
    if (!PanelTakesInput(handle_) || IsModifierKey(event->key()))
        return;
    RaisePanelEvent(handle_, EVENT_KEYPRESS, KeyCode(*event), KeyModifiers(*event));
}

void PanelWidget::contextMenuEvent(QContextMenuEvent* event) {
    // The event is accepted and nothing is done, so no context menu appears and the parent never
    // sees the event.
    event->accept();
}

}  // namespace mirx::ui
