// The frame's standard actions on real widgets: clipboard actions on the
// focused field, arrangement of document windows, the Window menu's list, and
// help: a named file that exists or else the guide built into the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextEdit>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/support/frame_menus.h"
#include "tests/support/messages.h"
#include "tests/support/scoped_env.h"
#include "tests/support/window_fixture.h"

namespace {

// Each test gets the open frame with two document windows, "First" and "Second", each holding a
// line edit. No MAIN runs here: choose() triggers a menu item directly and lets Qt work off its
// pending events, after which the test reads the widgets, the clipboard or the URLs passed to the
// desktop. The help tests also set the help file's name and the data folder before choosing Help,
// since together these decide between opening a file and showing the guide.
class StandardActionsTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        frame_ = load("MAIN$APPFRAME", {}, true);
        rt_window_open(frame_);
        area_ = main_window(frame_)->findChild<QMdiArea*>();
        ASSERT_NE(area_, nullptr);
        for (const char* title : {"First", "Second"}) {
            // The sub-window takes over the edit and the area takes over the sub-window, so
            // documents_ holds plain pointers that the test must not delete.
            auto* edit = new QLineEdit;
            QMdiSubWindow* document = area_->addSubWindow(edit);
            document->setWindowTitle(QString::fromLatin1(title));
            document->resize(120, 80);
            document->show();
            documents_.push_back(document);
        }
        // The windows must be shown and laid out before a test focuses them or reads their
        // geometry.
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
    // The cast holds because SetUp gives every document window a QLineEdit.
    auto* edit = static_cast<QLineEdit*>(documents_[0]->widget());
    // The window is activated before its field takes the focus, because the clipboard actions work
    // on whichever field has it.
    area_->setActiveSubWindow(documents_[0]);
    edit->setFocus();
    edit->setText(QStringLiteral("P3C2"));
    edit->selectAll();
    // With the clipboard emptied, the text found in it after Copy can only have come from Copy.
    QApplication::clipboard()->clear();
    choose("&Edit", "&Copy");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("P3C2"));
    EXPECT_EQ(edit->text(), QStringLiteral("P3C2"));
    // Copy leaves the selection in place, so Cut takes the whole text and empties the field. Two
    // pastes at the cursor then give "P3C2" twice.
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
    // The union is the smallest rectangle around both windows. It has the size of the viewport
    // only if the tiles reach all its edges, and the check above has ruled out overlap.
    EXPECT_EQ((a | b).size(), area_->viewport()->size()) << "and fill the area";
    choose("&Window", "&Cascade");
    // The rectangles are copies, so they have to be read again after the windows move.
    a = documents_[0]->geometry();
    b = documents_[1]->geometry();
    EXPECT_TRUE(a.intersects(b));
    EXPECT_NE(a.topLeft(), b.topLeft());
}

TEST_F(StandardActionsTest, ArrangeIconsLinesMinimisedWindowsUpAlongTheBottom) {
    for (QMdiSubWindow* document : documents_) document->showMinimized();
    // The two windows start at different places, neither in line nor at the left edge, so the
    // positions found below are the action's work.
    documents_[0]->move(40, 10);
    documents_[1]->move(30, 30);
    choose("&Window", "&Arrange Icons");
    int bottom = area_->viewport()->height();
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height: a
    // window 30 high at y = 70 has bottom 99, and adding 1 gives the edge, 100.
    EXPECT_EQ(documents_[0]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(documents_[1]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(documents_[0]->x(), 0);
    // The second window starts where the first ends, so they stand side by side without a gap.
    EXPECT_EQ(documents_[1]->x(), documents_[0]->width());
}

// The one help window open over the frame; null when there is none.
QDialog* help_window(rt::WindowHandle frame) {
    QList<QDialog*> windows = main_window(frame)->findChildren<QDialog*>(
        QStringLiteral("rt_help_window"), Qt::FindDirectChildrenOnly);
    // Choosing Help twice must not leave two windows, so every lookup checks this as well.
    EXPECT_LE(windows.size(), 1);
    return windows.isEmpty() ? nullptr : windows.front();
}

TEST_F(StandardActionsTest, HelpShowsTheBuiltInGuideNamingThePathsItLookedAt) {
    // The test program is not installed, so a drive path has one place: the
    // user's folder of the program.
    const std::string user = (std::filesystem::current_path() / "xdg").string();
    const std::string here = std::filesystem::current_path().string();
    const testing_support::ScopedEnv xdg("XDG_DATA_HOME", user);
    // A single arg() call replaces both places of %1 with the same path.
    const QString missing = QStringLiteral(
        "The program looks for its help file at %1, and there is none. If you have that file, "
        "put it at %1 and choose Help again. Meanwhile, this is the guide built into the program.");
    // A drive path keeps only its file name, which is looked for in the user's folder:
    // "d:\Help.hlp" becomes relation-test/Help.hlp there. A relative path is taken from the
    // current directory with its backslashes turned, and an absolute one stays as it is.
    const std::pair<const char*, QString> cases[] = {
        {"C:\\QX27\\BIN\\QX27EXAM.HLP",
         missing.arg(QString::fromStdString(user + "/relation-test/QX27EXAM.HLP"))},
        {"d:\\Help.hlp", missing.arg(QString::fromStdString(user + "/relation-test/Help.hlp"))},
        {"docs\\guide.hlp", missing.arg(QString::fromStdString(here + "/docs/guide.hlp"))},
        {"/no/such/guide.hlp", missing.arg(QStringLiteral("/no/such/guide.hlp"))},
        {"", ""},      // nothing named: the guide alone
        {"C:\\", ""},  // a drive without a file names nothing
    };
    for (const auto& [path, note] : cases) {
        SCOPED_TRACE(path);
        const testing_support::MessageRecorder recorder;
        rt_set_help_file(path, "");
        choose(nullptr, "&Help");
        choose(nullptr, "&Help");  // a second choice raises the same window
        EXPECT_TRUE(recorder.messages.empty());
        QDialog* window = help_window(frame_);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isModal()) << "the program goes on while the guide is open";
        auto* label = window->findChild<QLabel*>(QStringLiteral("note"));
        EXPECT_EQ(label->text(), note);
        // An empty note must hide its label, not leave a blank one above the guide.
        EXPECT_EQ(label->isVisible(), !note.isEmpty());
        auto* guide = window->findChild<QTextEdit*>();
        ASSERT_NE(guide, nullptr);
        EXPECT_FALSE(guide->accessibleName().isEmpty());
        const QString text = guide->toPlainText();
        // What the program is, its two commands, where the data lives, and
        // every warning a user can meet.
        for (const char* words :
             {"Relation Test", "Generate Data", "Browse All", "Ctrl+Right", "Ctrl+Left",
              ".local/share/relation-test/data", "shows empty lists", "Invalid File", "Invalid Key",
              "Key Rebuild Error", "File Creation Error", "File Access Error",
              "Record Retrieval Error"}) {
            EXPECT_TRUE(text.contains(QString::fromLatin1(words))) << words;
        }
        EXPECT_FALSE(text.contains(QStringLiteral("**"))) << "the guide is shown formatted";
        // The window is deleted so that the next case has to build its own and cannot be judged by
        // this one's note.
        delete window;
    }
}

// Receives the URLs the help action asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
  public slots:
    // QDesktopServices calls this slot by the name passed as a string to setUrlHandler, so the two
    // names must change together.
    void open(const QUrl& url) { urls.push_back(url); }

  public:
    std::vector<QUrl> urls;
};

TEST_F(StandardActionsTest, HelpOpensTheNamedFileWhereItLiesThroughTheDesktop) {
    const std::filesystem::path here = std::filesystem::current_path();
    const testing_support::ScopedEnv xdg("XDG_DATA_HOME", (here / "xdg").string());
    std::filesystem::create_directories(here / "xdg" / "relation-test");
    const std::string in_user_folder = (here / "xdg" / "relation-test" / "QX27EXAM.HLP").string();
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before Help is chosen.
    std::ofstream(in_user_folder) << "help";
    std::ofstream(here / "Guide.hlp") << "help";
    std::string absolute = (here / "Guide.hlp").string();
    std::replace(absolute.begin(), absolute.end(), '/', '\\');  // as a program may write it
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\QX27\\BIN\\QX27EXAM.HLP", in_user_folder},
        {"Guide.hlp", (here / "Guide.hlp").string()},
        {absolute, (here / "Guide.hlp").string()},
    };
    for (const auto& [named, opened] : cases) {
        SCOPED_TRACE(named);
        UrlCatcher catcher;
        // While this handler is set, file URLs go to the catcher and no desktop application is
        // started.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        rt_set_help_file(named, "");
        choose(nullptr, "&Help");
        // The handler is removed before the ASSERT, which may leave the test early; the catcher
        // ends with this pass, and the handler must not outlive it.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        ASSERT_EQ(catcher.urls.size(), 1u);
        EXPECT_EQ(catcher.urls[0].toLocalFile().toStdString(), opened);
        // The guide stands in for a missing file only, so it must not open as well.
        EXPECT_EQ(help_window(frame_), nullptr);
    }
}

TEST_F(StandardActionsTest, WindowMenuListsTheOpenDocumentWindows) {
    QMenu* menu = menu_action(frame_, nullptr, "&Window")->menu();
    for (int pass = 0; pass < 2; ++pass) {  // the list is rebuilt, not added to
        SCOPED_TRACE(pass);
        // The list is refreshed when the menu is about to show. Emitting the signal does this
        // without opening the menu, and the second pass would find four document entries if old
        // ones were kept.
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

#include "standard_actions_test.moc"
