/*
 * Forwards each call to the device the last open picked; both devices get the notices.
 */
#include "platform/linux/NamedPortDevice.h"

#include "platform/NetworkAddress.h"

namespace zelkora {

void NamedPortDevice::setNotices(Notices notices) {
  terminal_.setNotices(notices);
  network_.setNotices(std::move(notices));
}

bool NamedPortDevice::open(const std::string& path) {
  // Closes the previous choice first, so a switch never leaves it open.
  active_->close(0);
  active_ = NetworkAddress::looksLikeOne(path) ? &network_ : &terminal_;
  return active_->open(path);
}

}  // namespace zelkora
