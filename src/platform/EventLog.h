#pragma once
// The record of what happened while nobody watched: one line per event, each under a
// topic. Where the lines go is the implementation's business (stderr, which the desktop
// session's journal keeps); the program composes them.

#include <string>

namespace zelkora {

class EventLog {
 public:
  enum class Topic { Relay, Adapter, Settings, Devices };

  virtual ~EventLog() = default;
  // Something an operator wants to find later: the relay started, stopped, failed.
  virtual void event(Topic topic, const std::string& line) = 0;
  // More of the same, kept only when asked for (--verbose).
  virtual void detail(Topic topic, const std::string& line) = 0;
};

// Records nothing.
class NoEventLog : public EventLog {
 public:
  void event(Topic, const std::string&) override {}
  void detail(Topic, const std::string&) override {}
};

}  // namespace zelkora
