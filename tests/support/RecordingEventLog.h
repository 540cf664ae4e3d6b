#pragma once
// The event log for tests: every line kept in order, events and details apart.

#include <string>
#include <vector>

#include "platform/EventLog.h"

namespace zelkora::test {

class RecordingEventLog : public EventLog {
 public:
  void event(Topic, const std::string& line) override { events.push_back(line); }
  void detail(Topic, const std::string& line) override { details.push_back(line); }
  std::vector<std::string> events;
  std::vector<std::string> details;
};

}  // namespace zelkora::test
