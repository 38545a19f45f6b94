#include "runtime/core/queue.h"

#include <algorithm>

namespace rt {

QueueBase::~QueueBase() {
    // An observer may remove itself while being told; walk a copy.
    std::vector<QueueObserver*> observers = observers_;
    observers_.clear();
    for (QueueObserver* o : observers) o->detached();
}

void QueueBase::add_observer(QueueObserver* observer) {
    observers_.push_back(observer);
}

void QueueBase::remove_observer(QueueObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace rt

int rt_queue_records(const rt::QueueBase& q) {
    return q.records();
}

int rt_queue_pointer(const rt::QueueBase& q) {
    return q.pointer();
}
