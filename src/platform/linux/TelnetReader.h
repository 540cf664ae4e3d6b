#pragma once
// The receiving side of a Telnet connection: splits what a server sends into data,
// commands, option negotiation and subnegotiations, across reads of any size (an IAC or
// a whole subnegotiation may be split between two reads).
//
// Subnegotiations are held until they end, and only those of the one option the client
// speaks, no longer than MaxSubnegotiation bytes, are handed on; every other one is
// dropped whole, so that a server cannot make the client act on an option nobody agreed
// to, nor grow its memory with an endless subnegotiation, nor leak one's tail into the
// data. An IAC followed by anything but SE or IAC inside a subnegotiation ends it (it is
// dropped) and counts as that command.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelkora {

class TelnetReader {
 public:
  static constexpr uint8_t IAC = 255;
  static constexpr uint8_t DONT = 254;
  static constexpr uint8_t DO = 253;
  static constexpr uint8_t WONT = 252;
  static constexpr uint8_t WILL = 251;
  static constexpr uint8_t SB = 250;
  static constexpr uint8_t SE = 240;
  static constexpr size_t MaxSubnegotiation = 256;

  class Listener {
   public:
    virtual ~Listener() = default;
    // Data bytes, unescaped, in order; the pointer is valid during the call only.
    virtual void data(const uint8_t* bytes, size_t count) = 0;
    // IAC WILL/WONT/DO/DONT `option`.
    virtual void negotiation(uint8_t command, uint8_t option) = 0;
    // The payload of a complete subnegotiation of the option given at construction.
    virtual void subnegotiation(const uint8_t* payload, size_t count) = 0;
    // Any other IAC command (NOP, GA, BREAK...).
    virtual void command(uint8_t /*command*/) {}
  };

  TelnetReader(Listener& listener, uint8_t option) : listener_(listener), option_(option) {}

  void feed(const uint8_t* bytes, size_t count);
  // Subnegotiations dropped so far (another option, too long, or cut by an IAC).
  uint64_t dropped() const { return dropped_; }

 private:
  enum class State { Data, Iac, Negotiation, SbOption, Sb, SbIac };

  void afterIac(uint8_t byte);
  void subnegotiationByte(uint8_t byte);
  void endSubnegotiation(bool complete);

  Listener& listener_;
  uint8_t option_;
  State state_ = State::Data;
  uint8_t negotiation_ = 0;
  bool keep_ = false;  // the subnegotiation under way is to be handed on
  std::vector<uint8_t> payload_;
  uint64_t dropped_ = 0;
};

}  // namespace zelkora
