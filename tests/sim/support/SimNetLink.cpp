/*
 * Moves bytes between the two ends of a simulated connection. write() queues a chunk stamped with
 * its due time in the sender's direction, and scheduleDelivery() keeps at most one pending
 * delivery per direction. deliver() copies due bytes into the receiver's window, reschedules for
 * the next chunk and posts readable, writable and closed callbacks as separate loop events.
 * read(), close() and stall(false) request delivery again because each can let waiting bytes or an
 * end of stream through.
 */
#include "sim/support/SimNetLink.h"

#include <algorithm>

#include "sim/support/SimLoop.h"

namespace zelkora::sim {

SimNetLink::SimNetLink(SimLoop& loop) : loop_(loop) {}

size_t SimNetLink::End::write(const uint8_t* bytes, size_t count) {
  if (closed_ || peerClosed_) return 0;
  Direction& d = link_.from(index_);
  // Bounded by what is still in flight: with 60 KiB unsent, a 10 KiB write takes only 4 KiB.
  const size_t take = std::min(count, room());
  if (take == 0) return 0;
  const int64_t due = link_.loop_.nowUs() + link_.latencyUs_;
  d.inFlight.push_back({due, std::vector<uint8_t>(bytes, bytes + take)});
  d.inFlightBytes += take;
  link_.scheduleDelivery(index_, due);
  return take;
}

std::vector<uint8_t> SimNetLink::End::read(size_t max) {
  const size_t n = std::min(max, arrived_.size());
  std::vector<uint8_t> bytes(arrived_.begin(), arrived_.begin() + static_cast<ptrdiff_t>(n));
  arrived_.erase(arrived_.begin(), arrived_.begin() + static_cast<ptrdiff_t>(n));
  // Room in the window lets waiting bytes in; the end of a closed stream shows once read.
  link_.scheduleDelivery(1 - index_, link_.loop_.nowUs());
  return bytes;
}

size_t SimNetLink::End::unsent() const {
  return link_.directions_[index_].inFlightBytes;
}

size_t SimNetLink::End::room() const {
  // min keeps the subtraction from wrapping if more than SendBuffer is in flight.
  return SendBuffer - std::min(SendBuffer, unsent());
}

bool SimNetLink::End::peerInFlightEmpty() const {
  return link_.directions_[1 - index_].inFlight.empty();
}

void SimNetLink::End::close() {
  if (closed_) return;
  closed_ = true;
  closedReported_ = true;  // a closing end is not told of its own close
  // Unread bytes are discarded, and deliver() stores nothing more for a closed end.
  arrived_.clear();
  SimNetLink::End& peer = link_.end(1 - index_);
  peer.peerClosed_ = true;
  // The peer's closed() waits for bytes in flight, so delivering this direction is what gets the
  // peer's close reported.
  link_.scheduleDelivery(index_, link_.loop_.nowUs());
}

void SimNetLink::stall(bool on) {
  stalled_ = on;
  if (on) return;
  // Whatever fell due meanwhile moves now.
  for (int from : {0, 1}) scheduleDelivery(from, loop_.nowUs());
}

void SimNetLink::drop() {
  for (int index : {0, 1}) {
    // Clears chunks and the delivery flag; a delivery already queued then finds nothing.
    directions_[index] = {};
    End& e = end(index);
    e.arrived_.clear();
    e.closed_ = true;
    reportClosed(e);
  }
}

void SimNetLink::scheduleDelivery(int fromIndex, int64_t atUs) {
  Direction& d = from(fromIndex);
  // Later requests ride on the queued delivery; deliver() reschedules for anything not yet due.
  if (d.deliveryScheduled) return;
  d.deliveryScheduled = true;
  const std::weak_ptr<int> alive = alive_;
  // The weak pointer makes a queued delivery do nothing once the link is destroyed.
  loop_.callAtUs(std::max(atUs, loop_.nowUs()), [this, alive, fromIndex] {
    if (!alive.expired()) deliver(fromIndex);
  });
}

void SimNetLink::deliver(int fromIndex) {
  Direction& d = from(fromIndex);
  d.deliveryScheduled = false;
  End& receiver = end(1 - fromIndex);
  End& sender = end(fromIndex);
  // A stalled link keeps everything in flight; stall(false) requeues both directions.
  if (stalled_) return;
  const int64_t now = loop_.nowUs();
  size_t moved = 0;
  while (!d.inFlight.empty() && d.inFlight.front().dueUs <= now &&
         receiver.arrived_.size() < ReceiveWindow) {
    Chunk& chunk = d.inFlight.front();
    // A chunk may be split at the window: with 65 000 bytes unread and a 2 000-byte chunk, 536
    // bytes move and the rest stays at the front.
    const size_t n = std::min(chunk.bytes.size(), ReceiveWindow - receiver.arrived_.size());
    // Bytes for a closed receiver are consumed and thrown away, so the sender's unsent count still
    // falls.
    if (!receiver.closed_) {
      receiver.arrived_.insert(receiver.arrived_.end(), chunk.bytes.begin(),
                               chunk.bytes.begin() + static_cast<ptrdiff_t>(n));
    }
    chunk.bytes.erase(chunk.bytes.begin(), chunk.bytes.begin() + static_cast<ptrdiff_t>(n));
    d.inFlightBytes -= n;
    moved += n;
    if (chunk.bytes.empty()) d.inFlight.pop_front();
  }
  // When the loop ended on a full window instead, read() requests the next delivery.
  if (!d.inFlight.empty() && d.inFlight.front().dueUs > now) {
    scheduleDelivery(fromIndex, d.inFlight.front().dueUs);
  }
  if (moved > 0) {
    notify(receiver, &End::onReadable);
    notify(sender, &End::onWritable);
  }
  if (receiver.closed()) reportClosed(receiver);
}

void SimNetLink::notify(End& e, std::function<void()> End::*callback) {
  const std::weak_ptr<int> alive = alive_;
  // The End lives inside the link, so the link's alive pointer guards it too.
  loop_.callAtUs(loop_.nowUs(), [alive, &e, callback] {
    if (!alive.expired() && e.*callback) (e.*callback)();
  });
}

void SimNetLink::reportClosed(End& e) {
  if (e.closedReported_) return;
  e.closedReported_ = true;
  notify(e, &End::onClosed);
}

}  // namespace zelkora::sim
