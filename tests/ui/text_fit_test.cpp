// Every text, button and value display of every window description among the
// program's resources shows its whole text inside its box, in the font its
// widget actually has, and the frame and the help window fit the screen.
// Registered twice: at scale 1 and at QT_SCALE_FACTOR=2.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <cstdlib>

#include "runtime/core/queue.h"
#include "runtime/core/values.h"
#include "runtime/ui/description.h"
#include "tests/support/frame_menus.h"
#include "tests/support/window_fixture.h"

namespace {

struct NumberRow {
    int32_t N = 0;
    static constexpr auto fields() { return std::make_tuple(&NumberRow::N); }
};

class TextFitTest : public WindowTest {};

// The largest value a numeric picture has positions for ("n6": 999999).
int32_t largest_for(const std::string& picture) {
    std::size_t start = picture.find_first_of("0123456789");
    int positions = start == std::string::npos ? 1 : std::min(9, std::atoi(&picture[start]));
    int32_t value = 0;
    for (int i = 0; i < positions; ++i) value = value * 10 + 9;
    return value;
}

// The area a button draws its text in, from its style.
QRect button_text_area(QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

void expect_fits(const QString& text, const QFont& font, const QRect& area) {
    QFontMetrics metrics(font);
    EXPECT_LE(metrics.horizontalAdvance(text), area.width()) << text.toStdString();
    EXPECT_LE(metrics.boundingRect(text).width(), area.width()) << text.toStdString();
    EXPECT_LE(metrics.height(), area.height()) << text.toStdString();
}

TEST_F(TextFitTest, EveryTextOfEveryDescriptionFitsItsBox) {
    const QStringList files = QDir(QStringLiteral(":/windows")).entryList({"*.json"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        const std::string label = file.chopped(5).toStdString();
        SCOPED_TRACE(label);
        rt::ui::WindowDescription description;
        std::string error;
        ASSERT_TRUE(rt::ui::load_window_description(label, description, error)) << error;
        // Every control that takes a binding gets one, so values can be shown.
        std::vector<int32_t> values(description.controls.size());
        std::vector<rt::Queue<NumberRow>> queues(description.controls.size());
        std::vector<rt::Binding> bindings;
        for (std::size_t i = 0; i < description.controls.size(); ++i) {
            const rt::ui::ControlDescription& d = description.controls[i];
            if (d.kind == rt::ui::ControlKind::VALUE) {
                values[i] = largest_for(d.picture);
                bindings.emplace_back(&values[i]);
            } else if (d.kind == rt::ui::ControlKind::LIST) {
                bindings.emplace_back(&queues[i]);
            }
        }
        rt::WindowHandle window = load(label, std::move(bindings));
        rt_window_open(window);
        rt_display();
        for (const rt::ui::ControlDescription& d : description.controls) {
            SCOPED_TRACE(d.number);
            QWidget* widget = rt::ui::control_widget(window, d.number);
            ASSERT_NE(widget, nullptr);
            if (auto* text = qobject_cast<QLabel*>(widget)) {
                if (d.kind == rt::ui::ControlKind::VALUE) {
                    ASSERT_EQ(text->text().toStdString(),
                              rt_format_picture(largest_for(d.picture), d.picture));
                }
                expect_fits(text->text(), text->font(), text->contentsRect());
            } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
                expect_fits(button->text().remove(QLatin1Char('&')), button->font(),
                            button_text_area(*button));
            }
            // Every control lies inside the client area.
            if (d.kind != rt::ui::ControlKind::LINE) {
                EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()))
                    << "control at " << widget->geometry().x() << "," << widget->geometry().y();
            }
        }
        rt_window_close(window);
    }
}

// The frame opens at its own size where the screen has room for it and the
// window system's title bar; where it has not (the offscreen screen is
// 800x600, so at twice the scale), it opens maximised, so that the window
// system fits it, title bar included, and its menu and status bar show.
TEST_F(TextFitTest, FrameOpensAtItsSizeOrMaximisedWhereTheScreenIsTooSmall) {
    rt::WindowHandle frame = load("MAIN$APPFRAME", {}, true);
    QWidget* widget = rt::ui::window_widget(frame);
    const QSize wanted = widget->size();
    rt_window_open(frame);
    QApplication::processEvents();
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const bool twice = qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("2");
    EXPECT_EQ(widget->isMaximized(), twice) << "screen " << room.width() << "x" << room.height();
    EXPECT_TRUE(room.contains(widget->frameGeometry()));
    if (!twice) {
        EXPECT_EQ(widget->size(), wanted);
    }
    rt_window_close(frame);
}

// The guide built into the program (Help, no help file named) opens within
// the screen's free area, its Close button on the screen.
TEST_F(TextFitTest, HelpWindowFitsTheScreenWithItsCloseButtonOnIt) {
    rt::WindowHandle frame = load("MAIN$APPFRAME", {}, true);
    rt_window_open(frame);
    QAction* help = menu_action(frame, nullptr, "&Help");
    ASSERT_NE(help, nullptr);
    help->trigger();
    QApplication::processEvents();
    auto* window =
        rt::ui::window_widget(frame)->findChild<QDialog*>(QStringLiteral("rt_help_window"));
    ASSERT_NE(window, nullptr);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(window->frameGeometry().width(), room.width());
    EXPECT_LE(window->frameGeometry().height(), room.height());
    QPushButton* close = window->findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    const QRect button(close->mapToGlobal(QPoint(0, 0)), close->size());
    EXPECT_TRUE(room.contains(button)) << "screen " << room.width() << "x" << room.height();
    delete window;
    rt_window_close(frame);
}

}  // namespace
