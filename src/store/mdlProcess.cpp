/*
 * Maps the stored priority number to a scheduling class, any value but 1, 2 or 4 meaning High, and
 * applies it.
 */
#include "store/mdlProcess.h"

namespace zelkora {

PriorityClass mdlProcess::ClassOf(uint8_t priority) {
  switch (priority) {
    case 1:
      return PriorityClass::Idle;
    case 2:
      return PriorityClass::Normal;
    case 4:
      return PriorityClass::RealTime;
    default:
      return PriorityClass::High;
  }
}

void mdlProcess::SetProcessPriority(uint8_t priority) {
  process_.setPriorityClass(ClassOf(priority));
}

}  // namespace zelkora
