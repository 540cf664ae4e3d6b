#pragma once
// A traffic trace that keeps what the relay handed it: the bytes of each direction in
// order, and every other entry as a short line of text, also in order.

#include <string>
#include <vector>

#include "platform/TrafficTrace.h"

namespace zelkora::test {

class RecordingTrace : public TrafficTrace {
 public:
  bool active() const override { return true; }
  void relay(Relay what, const std::string& port1, const std::string& port2) override {
    static const char* const names[] = {"on", "pause", "resume", "drain", "off"};
    std::string line = names[static_cast<int>(what)];
    if (what == Relay::On) line += " " + port1 + " " + port2;
    events.push_back(line);
  }
  void relayed(int from, const std::vector<uint8_t>& b) override {
    auto& to = bytes[static_cast<size_t>(from - 1)];
    to.insert(to.end(), b.begin(), b.end());
  }
  void discarded(int from, const std::vector<uint8_t>& b) override {
    events.push_back("discarded " + std::to_string(from) + " " + std::to_string(b.size()));
    auto& to = thrownAway[static_cast<size_t>(from - 1)];
    to.insert(to.end(), b.begin(), b.end());
  }
  void unsent(int to, size_t count) override {
    events.push_back("unsent " + std::to_string(to) + " " + std::to_string(count));
  }
  void lineChanged(int port, Line line, bool on) override {
    static const char* const names[] = {"CTS", "DSR", "CD", "RI"};
    events.push_back(std::to_string(port) + " " + names[static_cast<int>(line)] +
                     (line == Line::Ring ? ""
                      : on               ? " on"
                                         : " off"));
  }
  void breakReceived(int port) override { events.push_back(std::to_string(port) + " break"); }
  void portEvent(int port, int code) override {
    events.push_back(std::to_string(port) + " event " + std::to_string(code));
  }
  void fault(int port, int code, const std::string& text) override {
    events.push_back(std::to_string(port) + " fault " + std::to_string(code));
    faultTexts.push_back(text);
  }

  std::vector<uint8_t> bytes[2];       // relayed from port 1, from port 2
  std::vector<uint8_t> thrownAway[2];  // received on port 1, port 2 and discarded
  std::vector<std::string> events;
  std::vector<std::string> faultTexts;
};

}  // namespace zelkora::test
