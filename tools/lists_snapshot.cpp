// Draws a parent list and both kinds of tree list with sample rows and saves
// the picture, to look at how rows, expand boxes, colours and icons come out.
//
//   lists_snapshot <picture.png>
//
// Run it in a folder whose parent holds Video/ with the icon files (the build
// folder's layout, e.g. from <build>/data); missing files show the built-in
// icons. Exits 0 when the picture was written.
#include <QApplication>
#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>
#include <cstdio>

#include "browse/browse_rows.h"
#include "runtime/core/queue.h"
#include "runtime/ui/lists/list_control.h"

namespace {

// A format that cannot be parsed is reported on standard error, but a list is still made, so the
// picture shows what came of it.
std::unique_ptr<rt::ui::ListControl> make_list(const char* text, bool paged) {
    rt::ui::ListOptions options;
    std::string error;
    if (!rt::ui::parse_list_format(text, options.format, error))
        std::fprintf(stderr, "%s\n", error.c_str());
    options.paged = paged;
    return std::make_unique<rt::ui::ListControl>(options);
}

// One row for both trees. The icon is a number counted from 1, with 0 for a row without one; the
// colours are text, background, selected text and selected background, in that order.
struct Tree1Sample {
    const char* text;
    int32_t level, icon, colours[4];
};

}  // namespace

int main(int argc, char** argv) {
    // Built before the arguments are counted, because QApplication takes Qt's own options, such as
    // -platform, out of argc and argv.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <picture.png>\n", argv[0]);
        return 1;
    }
    rt::Queue<ParentRow> parents;
    rt::Queue<Tree1Row> tree1;
    rt::Queue<Tree2Row> tree2;
    // The queue's own fields serve as the record buffer: they are filled first, and
    // rt_queue_append then adds them as a new row.
    for (int32_t id = 1; id <= 6; ++id) {
        parents.PARENTID = id;
        parents.STRING = "Parent " + std::to_string(id);
        rt_queue_append(parents);
    }
    const int32_t child[4] = {0x0000FF00, 0, 0, 0x0000FFFF};
    const int32_t grand[4] = {0x00FF00FF, 0, 0, 0x0000FFFF};
    const int32_t plain[4] = {-1, -1, -1, -1};
    // The rows cover levels 0 to 3 as well as negative ones, and use each of the five icons at
    // least once. Icon 4, for example, is icons[3] below, star1.ico.
    const Tree1Sample rows[] = {
        {"Child 1 Lineage Tree", 0, 0, {-1, -1, -1, -1}},
        {"  1    Child 1   ", 1, 4, {child[0], child[1], child[2], child[3]}},
        {"  1    Grand 1   ", 2, 5, {grand[0], grand[1], grand[2], grand[3]}},
        {"  1    Great 1   ", 3, 2, {plain[0], plain[1], plain[2], plain[3]}},
        {"  1    Great 2   ", 3, 1, {plain[0], plain[1], plain[2], plain[3]}},
        {"  1    Grand 2   ", -2, 5, {grand[0], grand[1], grand[2], grand[3]}},
        {"  1    Child 2   ", -1, 4, {child[0], child[1], child[2], child[3]}},
        {"  1    Child 3   ", 1, 3, {child[0], child[1], child[2], child[3]}},
    };
    // Each pass sets every field of the sample again, so no row keeps a value of the one before.
    // The second tree gets only text and level.
    for (const Tree1Sample& r : rows) {
        tree1.DISPLAY = r.text;
        tree1.LEVEL = r.level;
        tree1.ICON = r.icon;
        tree1.TEXTCOLOR = r.colours[0];
        tree1.BACKCOLOR = r.colours[1];
        tree1.SELTEXTCOLOR = r.colours[2];
        tree1.SELBACKCOLOR = r.colours[3];
        rt_queue_append(tree1);
        tree2.DISPLAY = r.text;
        tree2.LEVEL = r.level;
        rt_queue_append(tree2);
    }

    // Declared before the lists, so destroyed after them. The layout makes the lists children of
    // this window, yet the unique_ptrs own them; each list leaves its parent when it is deleted,
    // so the window does not delete it a second time.
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto parent_list = make_list("6L@n1@40C~Parent~@s10@", true);
    auto tree1_list = make_list("800L*IT@s200@", false);
    auto tree2_list = make_list("800LT@s200@", false);
    // The lists are given pointers to the queues, which were declared earlier and so outlive them.
    parent_list->bind(&parents);
    tree1_list->bind(&tree1);
    tree2_list->bind(&tree2);
    const char* icons[] = {"..\\Video\\Oscar.ico", "..\\Video\\bomb.ico", "..\\video\\bomb2.ico",
                           "..\\video\\star1.ico", "..\\video\\star2.ico"};
    // Icon numbers start at 1 and array indexes at 0, hence i + 1.
    for (int i = 0; i < 5; ++i) tree1_list->set_icon(i + 1, icons[i]);
    parent_list->setFixedSize(90, 110);
    layout->addWidget(parent_list.get());
    auto* trees = new QVBoxLayout;
    trees->addWidget(tree1_list.get());
    trees->addWidget(tree2_list.get());
    layout->addLayout(trees);
    window.resize(420, 380);
    window.show();
    // One row is selected in each list, so that the selection colours come out in the picture too.
    parent_list->set_selected_row(2);
    tree1_list->set_selected_row(2);
    tree2_list->set_selected_row(7);
    // Lets pending layout and paint events run before the picture is taken.
    app.processEvents();
    // The picture format follows from the file name's extension, so an unknown extension fails
    // here just like a path that cannot be written.
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
