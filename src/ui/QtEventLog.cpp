/*
 * Routes each topic to its own Qt logging category and writes events at info and details at debug
 * through a QMessageLogger that carries the category's name. It also sets a message pattern that
 * leaves out the timestamp when stderr is the journal.
 */
#include "ui/QtEventLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <cstdlib>
#include <string>

namespace zelkora {

namespace {
Q_LOGGING_CATEGORY(relayLog, "zelkora.relay", QtInfoMsg)
Q_LOGGING_CATEGORY(adapterLog, "zelkora.adapter", QtInfoMsg)
Q_LOGGING_CATEGORY(settingsLog, "zelkora.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(devicesLog, "zelkora.devices", QtInfoMsg)

const QLoggingCategory& category(EventLog::Topic topic) {
  // Any value not matched above ends in the devices category.
  switch (topic) {
    case EventLog::Topic::Relay:
      return relayLog();
    case EventLog::Topic::Adapter:
      return adapterLog();
    case EventLog::Topic::Settings:
      return settingsLog();
    case EventLog::Topic::Devices:
      break;
  }
  return devicesLog();
}
}  // namespace

QtEventLog::QtEventLog(bool verbose) {
  // QT_MESSAGE_PATTERN, when set, has the last word.
  // Qt's own messages take the same form; those without a category of their own show none.
  qSetMessagePattern(
      StderrIsJournal()
          ? "%{if-category}%{category}: %{endif}%{message}"
          : "%{time yyyy-MM-dd HH:mm:ss} %{if-category}%{category}: %{endif}%{message}");
  // Only debug needs turning on: the categories already let info through by their QtInfoMsg
  // threshold.
  if (verbose) QLoggingCategory::setFilterRules("zelkora.*.debug=true");
}

void QtEventLog::event(Topic topic, const std::string& line) {
  const QLoggingCategory& c = category(topic);
  // Checking the category first skips building the QString when the level is filtered out.
  if (c.isInfoEnabled()) {
    QMessageLogger(nullptr, 0, nullptr, c.categoryName()).info().noquote()
        << QString::fromStdString(line);
  }
}

void QtEventLog::detail(Topic topic, const std::string& line) {
  const QLoggingCategory& c = category(topic);
  if (c.isDebugEnabled()) {
    QMessageLogger(nullptr, 0, nullptr, c.categoryName()).debug().noquote()
        << QString::fromStdString(line);
  }
}

bool QtEventLog::StderrIsJournal() {
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (stream == nullptr) return false;
  struct stat st {};
  if (::fstat(STDERR_FILENO, &st) != 0) return false;
  // systemd sets JOURNAL_STREAM to the device and inode of the stream it connected; a match shows
  // stderr still goes there.
  const std::string expected = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  return expected == stream;
}

}  // namespace zelkora
