#include "dialogs/AboutDialog.h"

#include <cstdio>
#include <utility>

#include "model/Version.h"

namespace zelkora {

AboutDialog::AboutDialog(Context context)
    : lblICQ{std::string("ICQ: ") + AuthorIcq},
      lblMail{std::string("E-Mail: ") + AuthorMail},
      cmdOK{"OK", true, "О Программе"},
      ctx_(std::move(context)) {}

void AboutDialog::Form_Load() {
  lblVer.caption = version::VersionLine();
  changed();
}

void AboutDialog::Form_Activate() {
  iconShown = true;
  lblDate[0].caption.clear();
  lblDate[1].caption.clear();
  SystemInfo& system = ctx_.system;
  if (const auto time = system.fileModificationTime(system.executablePath())) {
    lblDate[0].caption = FileTimeText(*time);
    lblDate[1].caption = lblDate[0].caption;
  }
  lblURL.caption = WebPage;
  linkCursorSet = true;
  changed();
}

std::string AboutDialog::FileTimeText(const std::tm& time) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d , %02d:%02d:%02d", time.tm_mday, time.tm_mon + 1,
                time.tm_year + 1900, time.tm_hour, time.tm_min, time.tm_sec);
  return text;
}

std::string AboutDialog::MailLink() {
  return std::string("mailto:") + " " + AuthorName + " " + "<" + AuthorMail + ">";
}

void AboutDialog::lblURL_Click() {
  ctx_.openDocument(WebPage);
}

void AboutDialog::lblMail_Click() {
  ctx_.openDocument(MailLink());
}

void AboutDialog::lblICQ_Click() {
  Operator& op = ctx_.op;
  if (op.MsgBox({CopyQuestion, MsgButtons::OKCancel, MsgIcon::Question, ""}) != MsgAnswer::OK) {
    return;
  }
  ctx_.clipboard.clear();
  ctx_.clipboard.setText(AuthorIcq);
  op.MsgBox({CopiedNote, MsgButtons::OK, MsgIcon::Information, ""});
}

void AboutDialog::cmdOK_Click() {
  Unload();
}

}  // namespace zelkora
