#pragma once
// Watches the start of Qt's window system. Where it cannot start (no display, a platform
// plugin that cannot be loaded) Qt would abort the process with a core dump; instead one
// line on stderr names the cause, and the process ends with status 1.
//
// Create it just before the QApplication and call started() right after it. Qt's message
// handler is a plain function, so the one check alive is reached through a static pointer.

#include <QString>
#include <QtGlobal>
#include <vector>

namespace zelkora {

class QtStartCheck {
 public:
  QtStartCheck();
  ~QtStartCheck();
  QtStartCheck(const QtStartCheck&) = delete;
  QtStartCheck& operator=(const QtStartCheck&) = delete;

  // The window system is up: Qt's messages go their usual way again, those held back
  // during the start included.
  void started();

  // The line written when the start failed, from what Qt said on the way.
  static QString FailureLine(const std::vector<QString>& causes, const QString& fatal);

 private:
  struct Held {
    QtMsgType type;
    QString category;
    QString text;
  };
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

  QtMessageHandler previous_ = nullptr;
  std::vector<Held> held_;
  bool watching_ = false;
};

}  // namespace zelkora
