#include "runtime/core/queue.h"

#include <algorithm>

namespace rt {

void QueueBase::add_observer(QueueObserver* observer) { observers_.push_back(observer); }

void QueueBase::remove_observer(QueueObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace rt
