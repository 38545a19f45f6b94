#include "tests/support/browse_script.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "runtime/ui/test_hooks.h"

namespace testing_support {
namespace {

// A point on row n (from 1) inside the visible part of the view, right of
// any expand box.
QPoint row_point(QAbstractItemView* view, int row) {
    QRect rect = view->visualRect(view->model()->index(row - 1, 0));
    return {std::min(rect.center().x(), view->viewport()->width() - 4), rect.center().y()};
}

}  // namespace

void run_script(const std::function<void()>& procedure, const std::function<bool()>& next) {
    bool closing = false;
    rt::set_idle_hook([&] {
        if (!closing && next()) {
            // An action that queued nothing would leave the loop waiting for real input.
            if (rt::ui::current_window_handle() != 0)
                rt_post_event(rt::EVENT_NONE);
            return;
        }
        closing = true;
        rt_post_event(rt::EVENT_CLOSE_WINDOW);
    });
    procedure();
    rt::set_idle_hook({});
}

int run_steps(BigBrowse& browse, const std::vector<Step>& steps) {
    std::size_t ran = 0;
    run_script([&] { browse.run(); },
               [&] {
                   if (ran == steps.size())
                       return false;
                   steps[ran++](browse);
                   return true;
               });
    return static_cast<int>(ran);
}

QAbstractItemView* list_view(int control) {
    QWidget* list = rt::ui::control_widget(rt::ui::current_window_handle(), control);
    QAbstractItemView* view = list ? list->findChild<QAbstractItemView*>() : nullptr;
    // As the user sees it: after the list has told the view of the rows
    // inserted last, which it does before any repaint.
    if (view != nullptr)
        QCoreApplication::sendPostedEvents(view->model(), QEvent::MetaCall);
    return view;
}

void press(int control, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(list_view(control), key, modifiers);
}

void type(int control, char character) {
    QTest::keyClick(list_view(control), character);
}

void click_row(int control, int row, Qt::MouseButton button) {
    QAbstractItemView* view = list_view(control);
    QTest::mouseClick(view->viewport(), button, Qt::NoModifier, row_point(view, row));
}

void double_click_row(int control, int row) {
    QAbstractItemView* view = list_view(control);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row_point(view, row));
}

void press_close() {
    auto* button = qobject_cast<QPushButton*>(
        rt::ui::control_widget(rt::ui::current_window_handle(), CLOSE_BUTTON));
    QTest::mouseClick(button, Qt::LeftButton);
}

void press_key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::activePopupWidget();
    if (target == nullptr)
        target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
    QApplication::processEvents();
}

}  // namespace testing_support
