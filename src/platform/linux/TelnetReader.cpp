/*
 * A state machine over Telnet input whose state persists between feed() calls, so a sequence split
 * across reads resumes where it stopped. In the Data state, memchr finds the next IAC so that
 * plain data reaches the listener in large runs. Every other state consumes one byte. afterIac
 * classifies the byte following an IAC, subnegotiationByte collects payload, and endSubnegotiation
 * hands it on or counts it as dropped.
 */
#include "platform/linux/TelnetReader.h"

#include <cstring>

namespace zelkora {

void TelnetReader::feed(const uint8_t* bytes, size_t count) {
  size_t i = 0;
  while (i < count) {
    if (state_ == State::Data) {
      const auto* iac = static_cast<const uint8_t*>(std::memchr(bytes + i, IAC, count - i));
      const size_t end = iac != nullptr ? static_cast<size_t>(iac - bytes) : count;
      // An escaped IAC ends the run it belongs to, so that plain data moves in few pieces.
      if (iac != nullptr && end + 1 < count && bytes[end + 1] == IAC) {
        listener_.data(bytes + i, end + 1 - i);
        i = end + 2;
        continue;
      }
      if (end > i) listener_.data(bytes + i, end - i);
      if (iac == nullptr) return;
      state_ = State::Iac;
      i = end + 1;
      continue;
    }
    const uint8_t byte = bytes[i++];
    switch (state_) {
      case State::Iac:
        afterIac(byte);
        break;
      case State::Negotiation:
        state_ = State::Data;
        listener_.negotiation(negotiation_, byte);
        break;
      case State::SbOption:
        // Only the option given at construction is collected; any other is read through and
        // counted as dropped.
        keep_ = byte == option_;
        payload_.clear();
        state_ = State::Sb;
        break;
      case State::Sb:
        if (byte == IAC) {
          state_ = State::SbIac;
        } else {
          subnegotiationByte(byte);
        }
        break;
      case State::SbIac:
        if (byte == SE) {
          state_ = State::Data;
          endSubnegotiation(true);
        } else if (byte == IAC) {
          state_ = State::Sb;
          subnegotiationByte(IAC);
        } else {
          // IAC WILL inside a subnegotiation, for instance, drops it and starts a negotiation.
          endSubnegotiation(false);
          afterIac(byte);
        }
        break;
      case State::Data:
        break;
    }
  }
}

void TelnetReader::afterIac(uint8_t byte) {
  state_ = State::Data;
  if (byte == IAC) {
    static constexpr uint8_t escaped = IAC;
    listener_.data(&escaped, 1);
  } else if (byte >= WILL) {
    negotiation_ = byte;
    state_ = State::Negotiation;
  } else if (byte == SB) {
    state_ = State::SbOption;
  } else {
    listener_.command(byte);
  }
}

void TelnetReader::subnegotiationByte(uint8_t byte) {
  if (!keep_) return;
  // Up to 256 bytes are kept; the 257th stops collection, and endSubnegotiation then counts it
  // dropped.
  if (payload_.size() >= MaxSubnegotiation) {
    keep_ = false;
    payload_.clear();
    return;
  }
  payload_.push_back(byte);
}

void TelnetReader::endSubnegotiation(bool complete) {
  if (keep_ && complete) {
    listener_.subnegotiation(payload_.data(), payload_.size());
  } else {
    ++dropped_;
  }
  keep_ = false;
  payload_.clear();
}

}  // namespace zelkora
