// The scroll bar of a paged list. The list's queue holds one page, so there
// is nothing to scroll over: the bar reports what the user asks for, and its
// thumb (and the value screen readers are told: 0, 50, 100) shows where the
// page is in the file as the program last said (set_place): at the top while
// the page holds the file's first record, at the bottom while it holds the
// last one and not the first, in the middle otherwise. It counts nothing.
//   arrows, wheel            scroll-up / scroll-down
//   clicks in the trough     page-up / page-down
//   thumb dragged to an end  scroll-top / scroll-bottom (once per arrival);
//                            released, it returns to the page's place
//   its menu's Top / Bottom  scroll-top / scroll-bottom
#pragma once

#include <QScrollBar>

namespace rt::ui {

struct ListState;

class PageScrollBar : public QScrollBar {
  public:
    static constexpr int START = 0, MIDDLE = 50, END = 100;

    PageScrollBar(ListState& state, QWidget* parent = nullptr);

    void set_place(bool at_start, bool at_end);

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    void on_action(int action);
    void on_moved(int position);

    ListState& state_;
    int place_ = MIDDLE;    // where the thumb rests
    int end_reported_ = 0;  // -1 top, 1 bottom, 0 none during this drag
};

}  // namespace rt::ui
