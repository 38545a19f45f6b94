/*
 * Collects what Qt's model testers report while a watch lives and turns it into test failures on
 * check. The testers report through Qt's message handler, so the constructor installs one that
 * keeps their category and passes other messages on.
 */
#include "tests/support/model_testers.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <cstring>

#include "browse/big_browse.h"
#include "runtime/ui/test_hooks.h"

namespace testing_support {
namespace {

// What the testers of the living watch found wrong, and the handler before it.
std::vector<std::string> complaints;
// A Qt message handler is a plain function without an object, so its state is shared here, which
// allows one watch at a time.
QtMessageHandler outer_handler = nullptr;

void keep_complaint(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category != nullptr && std::strcmp(context.category, "qt.modeltest") == 0)
        complaints.push_back(text.toStdString());
    else if (outer_handler != nullptr)
        outer_handler(type, context, text);
}

}  // namespace

ListModelTesters::ListModelTesters() {
    complaints.clear();
    previous_ = qInstallMessageHandler(keep_complaint);
    EXPECT_NE(previous_, keep_complaint) << "a watch of the lists is already there";
    // Passing messages on to keep_complaint itself would recurse without end.
    outer_handler = previous_ != keep_complaint ? previous_ : nullptr;
}

ListModelTesters::~ListModelTesters() {
    // The testers go first, while their messages are still caught.
    testers_.clear();
    qInstallMessageHandler(previous_);
}

void ListModelTesters::watch(rt::WindowHandle window) {
    for (int list : {PARENT_LIST, TREE2_LIST, TREE1_LIST}) {
        QWidget* control = rt::ui::control_widget(window, list);
        auto* view = control != nullptr ? control->findChild<QAbstractItemView*>() : nullptr;
        // A list without a view is skipped here; check notices it by the count.
        if (view != nullptr)
            testers_.push_back(std::make_unique<QAbstractItemModelTester>(
                view->model(), QAbstractItemModelTester::FailureReportingMode::Warning));
    }
}

void ListModelTesters::check() const {
    EXPECT_EQ(testers_.size(), 3u) << "a list of the window has no model to test";
    for (const std::string& complaint : complaints) ADD_FAILURE() << complaint;
}

}  // namespace testing_support
