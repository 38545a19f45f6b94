// The scroll bar of a paged list. The list's queue holds one page, so there
// is nothing to scroll over: the bar only reports what the user asks for and
// keeps its thumb in the middle.
//   arrows, wheel            scroll-up / scroll-down
//   clicks in the trough     page-up / page-down
//   thumb dragged to an end  scroll-top / scroll-bottom (once per arrival);
//                            released, it returns to the middle
//   its menu's Top / Bottom  scroll-top / scroll-bottom
#pragma once

#include <QScrollBar>

namespace rt::ui {

struct ListState;

class PageScrollBar : public QScrollBar {
  public:
    static constexpr int MIDDLE = 50;

    PageScrollBar(ListState& state, QWidget* parent = nullptr);

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    void on_action(int action);
    void on_moved(int position);

    ListState& state_;
    int end_reported_ = 0;  // -1 top, 1 bottom, 0 none during this drag
};

}  // namespace rt::ui
