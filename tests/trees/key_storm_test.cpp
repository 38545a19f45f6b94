// Keys that outrun the trees: a burst of Up and Down keys over parents with
// many children, given faster than the window handles them, ends with the
// window showing what the same keys pressed one at a time show (the parent
// list and the rows in sight of both trees), after one reload of the trees
// instead of one per key.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "data/dictionary.h"
#include "tests/support/browse_fixture.h"
#include "tests/trees/tree_files.h"

namespace trees_test {
namespace {

constexpr int32_t PARENTS = 6;
constexpr int32_t BIG_PARENT_CHILDREN = 5000;

// Parents 1 to 6; the big ones with 5,000 children in both trees, each child
// of the first big one with a grandchild, every other parent with one child.
std::string write_parents(const std::vector<int32_t>& big) {
    std::string failure = write_empty_files();
    std::vector<Record> parents;
    for (int32_t p = 1; p <= PARENTS; ++p) parents.push_back({{p}, 'P' + std::to_string(p)});
    if (failure.empty())
        failure = write_records(PARENT, parents);
    std::vector<std::pair<int32_t, int32_t>> ranges;  // parent, children
    for (int32_t p = 1; p <= PARENTS; ++p) {
        const bool is_big = std::find(big.begin(), big.end(), p) != big.end();
        ranges.emplace_back(p, is_big ? BIG_PARENT_CHILDREN : 1);
    }
    int64_t total = 0;
    for (const auto& r : ranges) total += r.second;
    auto child = [ranges](int64_t n) {
        for (const auto& [parent, children] : ranges) {
            if (n < children)
                return Record{{parent, static_cast<int32_t>(n) + 1}, children > 1 ? "BIG" : "ONE"};
            n -= children;
        }
        return Record{};
    };
    for (rt::FileDecl* children : {&CHILD1, &CHILD2}) {
        if (failure.empty())
            failure = write_generated(*children, total, child);
    }
    for (rt::FileDecl* grand : {&GRAND1, &GRAND3}) {
        if (failure.empty()) {
            failure = write_generated(*grand, BIG_PARENT_CHILDREN, [&](int64_t n) {
                return Record{{big.front(), static_cast<int32_t>(n) + 1, 1}, "G"};
            });
        }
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

// The rows in sight at the top of the list.
std::vector<std::string> rows_of(rt::WindowHandle window, int list) {
    std::vector<std::string> rows;
    QAbstractItemView* view = testing_support::list_view(list);
    QAbstractItemModel* model = view->model();
    const int in_sight = rt_property_number(rt_get_property(window, list, rt::PROP_VISIBLE_ROWS));
    for (int r = 0; r < model->rowCount() && r < in_sight; ++r)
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
            shown = {testing_support::parent_list_state(b), rows_of(b.TEST_window(), TREE1_LIST),
                     rows_of(b.TEST_window(), TREE2_LIST)};
            QObject::disconnect(counting);
        });
        EXPECT_EQ(run(steps), static_cast<int>(steps.size()));
        return shown;
    }
};

TEST_F(KeyStorm, ABurstOfKeysEndsAsTheKeysOneByOneAfterOneReload) {
    ASSERT_EQ(write_parents({1}), "");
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

// Over big parents every key's tree reads only what is in sight, so the
// burst ends on a big parent showing what the keys one by one show there.
TEST_F(KeyStorm, ABurstOverBigParentsEndsAsTheKeysOneByOne) {
    ASSERT_EQ(write_parents({1, 3, 5}), "");
    using Qt::Key_Down, Qt::Key_Up;
    const std::vector<Qt::Key> keys = {Key_Down, Key_Down, Key_Up, Key_Down,
                                       Key_Down, Key_Down, Key_Up, Key_Down};
    int one_by_one_reloads = 0, burst_reloads = 0;
    const Shown one_by_one = play(keys, false, one_by_one_reloads);
    const Shown burst = play(keys, true, burst_reloads);
    EXPECT_EQ(burst, one_by_one);
    EXPECT_EQ(burst.parents.parent_id, 5);
    ASSERT_GT(burst.tree1.size(), 2u);
    EXPECT_EQ(burst.tree1[1], "5    BIG");
    EXPECT_EQ(burst.tree2[1], "5    BIG");
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace trees_test
