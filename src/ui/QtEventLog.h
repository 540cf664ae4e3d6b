#pragma once
// The event log through Qt's logging categories zelkora.relay, zelkora.adapter,
// zelkora.settings and zelkora.devices: events at the info level, details at the debug
// level, which is off unless asked for (--verbose, or QT_LOGGING_RULES). Qt writes them to
// stderr, which a desktop session hands to its journal. Each line carries its time
// unless stderr is the journal itself, which keeps the time of its own. Lines may come
// from any thread (Qt's logging is thread-safe): the trace's writer reports from its own.

#include "platform/EventLog.h"

namespace zelkora {

class QtEventLog : public EventLog {
 public:
  // Sets the line format and, with `verbose`, turns the details on.
  explicit QtEventLog(bool verbose);
  void event(Topic topic, const std::string& line) override;
  void detail(Topic topic, const std::string& line) override;

  // Whether stderr is a stream of the systemd journal ($JOURNAL_STREAM names it).
  static bool StderrIsJournal();
};

}  // namespace zelkora
