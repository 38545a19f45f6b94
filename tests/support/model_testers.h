// Qt's model tester on the models of a browse window's three lists.
//
// While a ListModelTesters lives, QAbstractItemModelTester checks every
// change of each model it watches, and what the tester finds wrong is kept
// (its "qt.modeltest" messages; other messages go where they went before).
// The destructor stops the watch; check() adds a test failure for each
// complaint, and for a watch that found fewer than three lists. One watch
// lives at a time.
#pragma once

#include <QAbstractItemModelTester>
#include <memory>
#include <string>
#include <vector>

#include "runtime/ui/ui.h"

namespace testing_support {

class ListModelTesters {
  public:
    ListModelTesters();
    ~ListModelTesters();
    ListModelTesters(const ListModelTesters&) = delete;
    ListModelTesters& operator=(const ListModelTesters&) = delete;

    // Starts watching the lists of the window (the parent list and both trees).
    void watch(rt::WindowHandle window);
    void check() const;

  private:
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace testing_support
