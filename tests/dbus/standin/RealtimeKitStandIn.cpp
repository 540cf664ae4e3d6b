// A stand-in for the desktop's realtime service (RealtimeKit) on a test bus:
//   realtimekit_standin <bus address> grant|refuse
// It owns org.freedesktop.RealtimeKit1 and answers as the service does: a thread of the
// calling process (checked through the bus's record of the caller) is put on the ordinary
// policy at a nice level down to its MinNiceLevel, or on SCHED_RR for a caller whose
// real-time run limit is within RTTimeUSecMax. Running as root it really changes the
// caller's thread. It prints "ready" once it owns its name, then one line per call.

#include <sched.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

namespace {

constexpr qlonglong kRunLimitUsec = 200000;
constexpr int kMaxRealtimePriority = 20;
constexpr int kMinNiceLevel = -15;

bool threadOf(uint pid, qulonglong tid) {
  return QFile::exists(QStringLiteral("/proc/%1/task/%2").arg(pid).arg(tid));
}

// The real-time run limit of a process, soft and hard, from /proc/<pid>/limits.
bool runLimitWithin(uint pid, qlonglong usec) {
  QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
  if (!limits.open(QIODevice::ReadOnly)) return false;
  const QString text = QString::fromLatin1(limits.readAll());
  const QRegularExpression line(QStringLiteral("Max realtime timeout\\s+(\\S+)\\s+(\\S+)"));
  const QRegularExpressionMatch m = line.match(text);
  if (!m.hasMatch()) return false;
  bool softOk = false, hardOk = false;
  const qlonglong soft = m.captured(1).toLongLong(&softOk);
  const qlonglong hard = m.captured(2).toLongLong(&hardOk);
  return softOk && hardOk && soft <= usec && hard <= usec;
}

class StandIn : public QDBusVirtualObject {
 public:
  explicit StandIn(bool grant) : grant_(grant) {}

  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"org.freedesktop.RealtimeKit1\">"
        "<method name=\"MakeThreadRealtime\"><arg name=\"thread\" type=\"t\" direction=\"in\"/>"
        "<arg name=\"priority\" type=\"u\" direction=\"in\"/></method>"
        "<method name=\"MakeThreadHighPriority\"><arg name=\"thread\" type=\"t\" direction=\"in\"/>"
        "<arg name=\"priority\" type=\"i\" direction=\"in\"/></method>"
        "<property name=\"RTTimeUSecMax\" type=\"x\" access=\"read\"/>"
        "<property name=\"MaxRealtimePriority\" type=\"i\" access=\"read\"/>"
        "<property name=\"MinNiceLevel\" type=\"i\" access=\"read\"/>"
        "</interface>");
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString member = message.member();
    const QVariantList args = message.arguments();
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") &&
        member == QLatin1String("Get") && args.size() == 2) {
      const QString name = args[1].toString();
      QVariant value;
      if (name == QLatin1String("RTTimeUSecMax")) value = kRunLimitUsec;
      if (name == QLatin1String("MaxRealtimePriority")) value = kMaxRealtimePriority;
      if (name == QLatin1String("MinNiceLevel")) value = kMinNiceLevel;
      if (!value.isValid()) return false;
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
      return true;
    }
    if (args.size() != 2) return false;
    const uint pid = connection.interface()->servicePid(message.service()).value();
    const qulonglong tid = args[0].toULongLong();
    QString refusal;
    if (!grant_) {
      refusal = QStringLiteral("refused by policy");
    } else if (!threadOf(pid, tid)) {
      refusal = QStringLiteral("not a thread of the caller");
    } else if (member == QLatin1String("MakeThreadHighPriority")) {
      const int nice = args[1].toInt();
      sched_param param{};
      if (nice < kMinNiceLevel) {
        refusal = QStringLiteral("below MinNiceLevel");
      } else if (::sched_setscheduler(static_cast<pid_t>(tid), SCHED_OTHER, &param) != 0 ||
                 ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) != 0) {
        refusal = QStringLiteral("the kernel refused");
      }
    } else if (member == QLatin1String("MakeThreadRealtime")) {
      sched_param param{};
      param.sched_priority = static_cast<int>(args[1].toUInt());
      if (param.sched_priority > kMaxRealtimePriority || !runLimitWithin(pid, kRunLimitUsec)) {
        refusal = QStringLiteral("no real time for this caller");
      } else if (::sched_setscheduler(static_cast<pid_t>(tid), SCHED_RR | SCHED_RESET_ON_FORK,
                                      &param) != 0) {
        refusal = QStringLiteral("the kernel refused");
      }
    } else {
      return false;
    }
    std::printf("%s %u %llu %s %s\n", qPrintable(member), pid, tid, qPrintable(args[1].toString()),
                refusal.isEmpty() ? "granted" : qPrintable(refusal));
    std::fflush(stdout);
    connection.send(refusal.isEmpty()
                        ? message.createReply()
                        : message.createErrorReply(
                              QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), refusal));
    return true;
  }

 private:
  bool grant_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: realtimekit_standin <bus address> grant|refuse\n");
    return 2;
  }
  QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), "standin");
  StandIn standIn(QByteArray(argv[2]) == "grant");
  if (!bus.isConnected() ||
      !bus.registerVirtualObject(QStringLiteral("/org/freedesktop/RealtimeKit1"), &standIn) ||
      !bus.registerService(QStringLiteral("org.freedesktop.RealtimeKit1"))) {
    std::fprintf(stderr, "realtimekit_standin: cannot serve on %s\n", argv[1]);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return QCoreApplication::exec();
}
