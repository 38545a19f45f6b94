// Keys that outrun the trees: a burst of Up and Down keys over a parent with
// many children, given faster than the trees load, ends with the window
// showing what the same keys pressed one at a time show, after one reload
// of the trees instead of one per key.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <ostream>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "tests/support/browse_fixture.h"
#include "tests/trees/tree_files.h"

namespace trees_test {
namespace {

constexpr int32_t PARENTS = 6;
constexpr int32_t BIG_PARENT_CHILDREN = 5000;

// Parents 1 to 6; parent 1 with 5,000 children in both trees, every other
// parent with one.
std::string write_big_first_parent() {
    std::string failure = write_empty_files();
    std::vector<Record> parents;
    for (int32_t p = 1; p <= PARENTS; ++p) parents.push_back({{p}, 'P' + std::to_string(p)});
    if (failure.empty())
        failure = write_records(PARENT, parents);
    for (rt::FileDecl* children : {&CHILD1, &CHILD2}) {
        if (!failure.empty())
            break;
        failure = write_generated(*children, BIG_PARENT_CHILDREN + PARENTS - 1, [](int64_t n) {
            return n < BIG_PARENT_CHILDREN
                       ? Record{{1, static_cast<int32_t>(n) + 1}, "BIG"}
                       : Record{{static_cast<int32_t>(n - BIG_PARENT_CHILDREN) + 2, 1}, "ONE"};
        });
    }
    return failure;
}

// What the window shows: the parent list and the texts of both trees' rows
// (as a reader is told them, without padding).
struct Shown {
    testing_support::ParentListState parents;
    std::vector<std::string> tree1, tree2;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    out << shown.parents << "; tree 1:";
    for (const std::string& row : shown.tree1) out << " [" << row << ']';
    out << "; tree 2:";
    for (const std::string& row : shown.tree2) out << " [" << row << ']';
    return out;
}

std::vector<std::string> rows_of(int list) {
    std::vector<std::string> rows;
    QAbstractItemModel* model = testing_support::list_view(list)->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows.push_back(model->index(r, 0).data(Qt::AccessibleTextRole).toString().toStdString());
    return rows;
}

class KeyStorm : public testing_support::BrowseTest {
  protected:
    // Plays the keys on the parent list, all given at once (`burst`) or
    // each after the last one's handling; gives what the window shows then,
    // and counts the reloads of tree 1 from the first key on.
    Shown play(const std::vector<Qt::Key>& keys, bool burst, int& reloads) {
        Shown shown;
        reloads = 0;
        QMetaObject::Connection counting;
        std::vector<testing_support::Step> steps;
        steps.push_back([&](BigBrowse&) {
            counting = QObject::connect(testing_support::list_view(TREE1_LIST)->model(),
                                        &QAbstractItemModel::modelReset, [&reloads] { ++reloads; });
            if (!burst)
                return;
            // The first key is handled at once; the others come as a key
            // repeat gives them while the window is busy with it: waiting in
            // the window system's queue, not yet seen by the program.
            testing_support::press(PARENT_LIST, keys.front());
            for (std::size_t k = 1; k < keys.size(); ++k)
                QCoreApplication::postEvent(
                    testing_support::list_view(PARENT_LIST),
                    new QKeyEvent(QEvent::KeyPress, keys[k], Qt::NoModifier));
        });
        if (!burst) {
            for (Qt::Key key : keys)
                steps.push_back([key](BigBrowse&) { testing_support::press(PARENT_LIST, key); });
        }
        steps.push_back([&](BigBrowse& b) {
            shown = {testing_support::parent_list_state(b), rows_of(TREE1_LIST),
                     rows_of(TREE2_LIST)};
            QObject::disconnect(counting);
        });
        EXPECT_EQ(run(steps), static_cast<int>(steps.size()));
        return shown;
    }
};

TEST_F(KeyStorm, ABurstOfKeysEndsAsTheKeysOneByOneAfterOneReload) {
    ASSERT_EQ(write_big_first_parent(), "");
    using Qt::Key_Down, Qt::Key_Up;
    const std::vector<Qt::Key> keys = {Key_Down, Key_Up,   Key_Down, Key_Up,
                                       Key_Down, Key_Down, Key_Down};
    int one_by_one_reloads = 0, burst_reloads = 0;
    const Shown one_by_one = play(keys, false, one_by_one_reloads);
    const Shown burst = play(keys, true, burst_reloads);
    EXPECT_EQ(burst, one_by_one);
    // Each key pressed alone reloads the trees for its parent; the burst
    // reloads them once, for the parent it ends on.
    EXPECT_EQ(one_by_one_reloads, static_cast<int>(keys.size()));
    EXPECT_EQ(burst_reloads, 1);
    EXPECT_EQ(burst.parents.parent_id, 4);
    ASSERT_EQ(burst.tree1.size(), 2u);
    EXPECT_EQ(burst.tree1[1], "4    ONE");
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace trees_test
