/*
 * Holds back Qt's messages while the window system starts, then either replays them to the handler
 * that was there before or, on a fatal message, writes one summary line and ends the process. The
 * constructor installs handle and points g_watching at this object; started, called directly or by
 * the destructor, undoes both once.
 */
#include "ui/QtStartCheck.h"

#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace zelkora {

namespace {
QtStartCheck* g_watching = nullptr;  // the check alive, for Qt's plain-function handler
}

QtStartCheck::QtStartCheck() {
  g_watching = this;
  watching_ = true;
  previous_ = qInstallMessageHandler(&QtStartCheck::handle);
}

QtStartCheck::~QtStartCheck() {
  started();
}

void QtStartCheck::started() {
  // A second call, such as the destructor's after an explicit one, does nothing.
  if (!watching_) return;
  watching_ = false;
  qInstallMessageHandler(previous_);
  g_watching = nullptr;
  for (const Held& h : held_) {
    const QByteArray category = h.category.toUtf8();
    // The replayed context keeps only the category; file, line and function are empty.
    const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
    if (previous_ != nullptr) {
      previous_(h.type, context, h.text);
    } else {
      std::fprintf(stderr, "%s\n", h.text.toLocal8Bit().constData());
    }
  }
  held_.clear();
}

QString QtStartCheck::FailureLine(const std::vector<QString>& causes, const QString& fatal) {
  QStringList parts;
  for (const QString& cause : causes) {
    // Spaces are collapsed and trailing dots cut, so " no  display.. " becomes "no display"; empty
    // causes are dropped.
    QString text = cause.simplified();
    while (text.endsWith('.')) text.chop(1);
    if (!text.isEmpty()) parts << text;
  }
  // Without causes, the fatal text up to its first ". " is used: "A failed. B" gives "A failed".
  if (parts.isEmpty()) parts << fatal.simplified().section(". ", 0, 0);
  return QString::fromUtf8("zelkora: окна программы показать негде: ") + parts.join("; ");
}

void QtStartCheck::handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  QtStartCheck* self = g_watching;
  if (self == nullptr) return;
  if (type != QtFatalMsg) {
    self->held_.push_back({type, QString::fromUtf8(context.category), text});
    return;
  }
  std::vector<QString> causes;
  for (const Held& h : self->held_) {
    // Only warnings and worse count as causes.
    if (h.type != QtDebugMsg && h.type != QtInfoMsg) causes.push_back(h.text);
  }
  const QByteArray line = FailureLine(causes, text).toLocal8Bit();
  std::fprintf(stderr, "%s\n", line.constData());
  std::fflush(stderr);
  // _Exit ends at once with status 1, running no destructors.
  std::_Exit(1);
}

}  // namespace zelkora
