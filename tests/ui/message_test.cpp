// Message boxes: every request reaches the test responder as asked, unsound
// requests are made sound, and one real QMessageBox is driven by a click.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <vector>

#include "tests/support/messages.h"
#include "tests/support/window_fixture.h"

namespace {

// Checks the message and popup calls at two levels. With a MessageRecorder in place no box
// appears: the request is recorded and a prepared answer is returned. The other tests let Qt show
// the real box or menu and work it from a zero-delay timer, set before the call because the call
// does not return until the user has answered.
class MessageTest : public WindowTest {};

TEST_F(MessageTest, ResponderReceivesEachRequestAndItsAnswerIsReturned) {
    // `expected` is the request after the runtime has completed it, so it may differ from the
    // arguments in `call`. `answer` is what the responder gives and `returned` what the caller
    // gets.
    struct Case {
        const char* name;
        std::function<int()> call;
        rt::MessageRequest expected;
        int answer;
        int returned;
    };
    // Buttons are combined as bits. Asking for 0 buttons becomes OK with OK as default, and a
    // default that is not among the buttons becomes the first one offered: OK asked for with Yes
    // and No gives Yes.
    const Case cases[] = {
        {"question Yes/No, default Yes",
         [] {
             return rt_message("Rebuild?", "Key", rt::ICON_QUESTION, rt::BUTTON_YES | rt::BUTTON_NO,
                               rt::BUTTON_YES);
         },
         {"Rebuild?", "Key", rt::ICON_QUESTION, rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_YES},
         rt::BUTTON_NO,
         rt::BUTTON_NO},
        {"exclamation OK",
         [] {
             return rt_message("Disk full", "Error", rt::ICON_EXCLAMATION, rt::BUTTON_OK,
                               rt::BUTTON_OK);
         },
         {"Disk full", "Error", rt::ICON_EXCLAMATION, rt::BUTTON_OK, rt::BUTTON_OK},
         rt::BUTTON_OK,
         rt::BUTTON_OK},
        {"no buttons asked: OK",
         [] { return rt_message("Note", "N", rt::ICON_NONE, 0, 0); },
         {"Note", "N", rt::ICON_NONE, rt::BUTTON_OK, rt::BUTTON_OK},
         rt::BUTTON_OK,
         rt::BUTTON_OK},
        {"default not offered: the first offered",
         [] {
             return rt_message("Go?", "G", rt::ICON_QUESTION, rt::BUTTON_YES | rt::BUTTON_NO,
                               rt::BUTTON_OK);
         },
         {"Go?", "G", rt::ICON_QUESTION, rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_YES},
         rt::BUTTON_YES,
         rt::BUTTON_YES},
        {"stop",
         [] {
             // rt_stop has no answer to pass on, so the 0 only fits the common signature; the
             // recorded request is the real check.
             rt_stop("Key rebuild failed (46)");
             return 0;
         },
         {"Key rebuild failed (46)", "Stop", rt::ICON_EXCLAMATION, rt::BUTTON_OK, rt::BUTTON_OK},
         rt::BUTTON_OK,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must exist before the call, so that the request goes to it and not to a real box that
        // would wait for a click. Each row gets a new one, so its list holds that row's request
        // alone.
        const testing_support::MessageRecorder recorder(testing_support::answer_with(c.answer));
        EXPECT_EQ(c.call(), c.returned);
        EXPECT_EQ(recorder.messages, std::vector<rt::MessageRequest>{c.expected});
    }
}

TEST_F(MessageTest, RealBoxShowsTextCaptionAndButtonsAndGivesTheButtonClicked) {
    QString text, caption;
    // These start out as the opposite of what is expected, so the checks at the end fail if the
    // timer's code never got to set them.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool yes_is_default = false, has_ok = true;
    // The timer fires inside the box's own event loop, where the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        // defaultButton gives a QPushButton and button a QAbstractButton, so the first is cast to
        // compare the two pointers.
        yes_is_default =
            static_cast<QAbstractButton*>(box->defaultButton()) == box->button(QMessageBox::Yes);
        has_ok = box->button(QMessageBox::Ok) != nullptr;
        // Comes last because the click closes the box. No is not the default, so the answer shows
        // that the click was passed on and not the default button.
        box->button(QMessageBox::No)->click();
    });
    int answer = rt_message("Rebuild the key?", "Invalid Key", rt::ICON_QUESTION,
                            rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_YES);
    EXPECT_EQ(answer, rt::BUTTON_NO);
    EXPECT_EQ(text, QStringLiteral("Rebuild the key?"));
    EXPECT_EQ(caption, QStringLiteral("Invalid Key"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_TRUE(yes_is_default);
    EXPECT_FALSE(has_ok);
}

TEST_F(MessageTest, PopupGivesTheNumberOfTheItemChosenAndZeroWhenDismissed) {
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        int chosen;
    };
    // The menu opens with nothing highlighted: the first Down reaches item 1, the second item 2,
    // and Return chooses it. The last key in each row closes the menu, which lets rt_popup return.
    const Case cases[] = {
        {"second item", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 2},
        {"first item", {Qt::Key_Down, Qt::Key_Return}, 1},
        {"dismissed", {Qt::Key_Escape}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shown;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) shown << action->text();
            for (Qt::Key key : c.keys) QTest::keyClick(menu, key);
        });
        // Items are split at the bars and counted from 1, which leaves 0 free to mean that nothing
        // was chosen.
        EXPECT_EQ(rt_popup("Open|Close|Delete"), c.chosen);
        EXPECT_EQ(shown, (QStringList{"Open", "Close", "Delete"}));
    }
}

TEST_F(MessageTest, EmptyPopupShowsNothingAndGivesZero) {
    // No timer is set here, so the call has to return by itself; a menu that did open would wait
    // for input.
    EXPECT_EQ(rt_popup(""), 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

}  // namespace
