#include "runtime/ui/help_window.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

namespace rt::ui {
namespace {

const char* const WINDOW_NAME = "rt_help_window";

QString guide_text() {
    QFile file(QStringLiteral(":/help/guide.md"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("This program has no built-in guide.");
    return QString::fromUtf8(file.readAll());
}

QDialog* build_window(QWidget* parent) {
    auto* window = new QDialog(parent);
    window->setObjectName(QString::fromLatin1(WINDOW_NAME));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Help"));

    auto* note = new QLabel(window);
    note->setObjectName(QStringLiteral("note"));
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);

    // Read-only text with a caret, which the arrow keys move line by line,
    // and a reader with it (readers meet a text browser as one label).
    auto* guide = new QTextEdit(window);
    guide->setObjectName(QStringLiteral("guide"));
    guide->setAccessibleName(QStringLiteral("User guide"));
    guide->setReadOnly(true);
    guide->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    guide->setMarkdown(guide_text());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);

    auto* layout = new QVBoxLayout(window);
    layout->addWidget(note);
    layout->addWidget(guide, 1);
    layout->addWidget(buttons);

    // About 96 characters wide and 38 lines high in the window's font, within
    // the screen's free area (the window system's frame around it), so that
    // Close is always on screen; the guide scrolls.
    const QFontMetrics metrics = window->fontMetrics();
    QSize size(metrics.averageCharWidth() * 96, metrics.lineSpacing() * 38);
    if (const QScreen* screen =
            parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
        const int frame = window->style()->pixelMetric(QStyle::PM_TitleBarHeight) * 2;
        size = size.boundedTo(screen->availableGeometry().size() - QSize(frame, frame));
    }
    window->resize(size);
    return window;
}

}  // namespace

void show_help_guide(QWidget* parent, const QString& note) {
    auto* window = parent != nullptr ? parent->findChild<QDialog*>(QString::fromLatin1(WINDOW_NAME),
                                                                   Qt::FindDirectChildrenOnly)
                                     : nullptr;
    if (window == nullptr)
        window = build_window(parent);
    // Used without a null test: build_window gives each dialog a label of this name.
    auto* label = window->findChild<QLabel*>(QStringLiteral("note"));
    label->setText(note);
    label->setVisible(!note.isEmpty());
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace rt::ui
