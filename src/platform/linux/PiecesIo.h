#pragma once
// What the terminal device and the socket share when they move a ring's pieces with one
// non-blocking readv/writev (or sendmsg).

#include <sys/uio.h>

#include <cerrno>

#include "platform/linux/ByteRing.h"

namespace zelkora::pieces_io {

// An error after which the same call may succeed later: the descriptor is not ready, or a
// signal came first.
inline bool Transient(int err) {
  return err == EAGAIN || err == EWOULDBLOCK || err == EINTR;
}

// The pieces as an I/O vector; returns how many entries are in use.
inline int ToIovec(ByteRing::Pieces pieces, iovec (&iov)[2]) {
  iov[0] = {pieces.first.data(), pieces.first.size()};
  iov[1] = {pieces.second.data(), pieces.second.size()};
  return pieces.second.empty() ? 1 : 2;
}

}  // namespace zelkora::pieces_io
