// The frame's standard actions on real widgets: clipboard actions on the
// focused field, arrangement of document windows, and the Window menu's list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "tests/shell/frame_menus.h"
#include "tests/ui/window_fixture.h"

namespace {

class StandardActionsTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        frame_ = load("MAIN$APPFRAME", {}, true);
        rt_window_open(frame_);
        area_ = main_window(frame_)->findChild<QMdiArea*>();
        ASSERT_NE(area_, nullptr);
        for (const char* title : {"First", "Second"}) {
            auto* edit = new QLineEdit;
            QMdiSubWindow* document = area_->addSubWindow(edit);
            document->setWindowTitle(QString::fromLatin1(title));
            document->resize(120, 80);
            document->show();
            documents_.push_back(document);
        }
        QApplication::processEvents();
    }
    void TearDown() override {
        rt_window_close(frame_);
        WindowTest::TearDown();
    }
    void choose(const char* menu, const char* text) {
        menu_action(frame_, menu, text)->trigger();
        QApplication::processEvents();
    }

    rt::WindowHandle frame_ = 0;
    QMdiArea* area_ = nullptr;
    std::vector<QMdiSubWindow*> documents_;
};

TEST_F(StandardActionsTest, CutCopyAndPasteActOnTheFocusedFieldThroughTheClipboard) {
    auto* edit = static_cast<QLineEdit*>(documents_[0]->widget());
    area_->setActiveSubWindow(documents_[0]);
    edit->setFocus();
    edit->setText(QStringLiteral("P3C2"));
    edit->selectAll();
    QApplication::clipboard()->clear();
    choose("&Edit", "&Copy");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("P3C2"));
    EXPECT_EQ(edit->text(), QStringLiteral("P3C2"));
    choose("&Edit", "Cu&t");
    EXPECT_EQ(edit->text(), QString());
    choose("&Edit", "&Paste");
    choose("&Edit", "&Paste");
    EXPECT_EQ(edit->text(), QStringLiteral("P3C2P3C2"));
}

TEST_F(StandardActionsTest, TileAndCascadeArrangeTheDocumentWindows) {
    choose("&Window", "T&ile");
    QRect a = documents_[0]->geometry(), b = documents_[1]->geometry();
    EXPECT_FALSE(a.intersects(b)) << "tiled windows do not overlap";
    EXPECT_EQ((a | b).size(), area_->viewport()->size()) << "and fill the area";
    choose("&Window", "&Cascade");
    a = documents_[0]->geometry();
    b = documents_[1]->geometry();
    EXPECT_TRUE(a.intersects(b));
    EXPECT_NE(a.topLeft(), b.topLeft());
}

TEST_F(StandardActionsTest, ArrangeIconsLinesMinimisedWindowsUpAlongTheBottom) {
    for (QMdiSubWindow* document : documents_) document->showMinimized();
    documents_[0]->move(40, 10);
    documents_[1]->move(30, 30);
    choose("&Window", "&Arrange Icons");
    int bottom = area_->viewport()->height();
    EXPECT_EQ(documents_[0]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(documents_[1]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(documents_[0]->x(), 0);
    EXPECT_EQ(documents_[1]->x(), documents_[0]->width());
}

TEST_F(StandardActionsTest, HelpNamesTheMissingFileByItsLocalPath) {
    const std::pair<const char*, std::string> cases[] = {
        {"C:\\QX27\\BIN\\QX27EXAM.HLP", "The help file /QX27/BIN/QX27EXAM.HLP does not exist."},
        {"d:\\Help.hlp", "The help file /Help.hlp does not exist."},
        {"docs\\guide.hlp", "The help file docs/guide.hlp does not exist."},
        {"/no/such/help.hlp", "The help file /no/such/help.hlp does not exist."},
        {"", "No help file has been named for this application."},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        std::vector<rt::MessageRequest> asked;
        rt::set_message_responder([&](const rt::MessageRequest& r) {
            asked.push_back(r);
            return rt::BUTTON_OK;
        });
        rt_set_help_file(path, "");
        choose(nullptr, "&Help");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, message);
        EXPECT_EQ(asked[0].icon, rt::ICON_EXCLAMATION);
    }
}

TEST_F(StandardActionsTest, WindowMenuListsTheOpenDocumentWindows) {
    QMenu* menu = menu_action(frame_, nullptr, "&Window")->menu();
    for (int pass = 0; pass < 2; ++pass) {  // the list is rebuilt, not added to
        SCOPED_TRACE(pass);
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text();
        }
        EXPECT_EQ(texts,
                  (QStringList{"T&ile", "&Cascade", "&Arrange Icons", "&1 First", "&2 Second"}));
    }
}

}  // namespace
