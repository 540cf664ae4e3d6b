/*
 * Builds the control panel from fixed-pixel panels, labels, gauges and buttons, then paints a
 * PanelModel into them. bind() must run before any button is clicked, because the click lambdas
 * dereference program_. render() keeps a pointer to the model and either paints now or starts a
 * single-shot timer. paintModel() compares the model with a copy of the one last painted and
 * touches only the widgets whose part changed. The window also serves the Panel interface: nested
 * busy state, position and screen size in twips, and passing deactivation and close requests to
 * the program.
 */
#include "ui/frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "program/Program.h"
#include "ui/UiLook.h"

namespace zelkora {

namespace {
// While the panel keeps changing it paints at most ten times a second, as often as the
// gauges refresh at their fastest rate; every paint costs a relayed block's worth of CPU
// many times over.
constexpr int kRepaintMs = 100;
constexpr int kGaugeScale = 10000;

// Style sheets are re-applied only when they change: restyling is the costly part of a
// repaint, and the counters repaint after every relayed block.
void setCss(QWidget* widget, const QString& css) {
  if (widget->styleSheet() != css) widget->setStyleSheet(css);
}

// The same rule as setCss, applied to texts: the label is written only when its text differs.
void setText(QLabel* label, const std::string& text) {
  const QString shown = QString::fromStdString(text);
  if (label->text() != shown) label->setText(shown);
}

// Lamps are green when enabled and grey when disabled; paintModel turns a lamp on or off only by
// enabling it, so this style sheet alone supplies both colours.
const char* const kLampStyle =
    "QLabel { background: rgb(0,230,0); color: black; border: 1px solid rgb(0,96,0); }"
    "QLabel:disabled { background: rgb(212,208,200); color: rgb(128,128,128);"
    " border: 1px solid rgb(160,160,160); }";
const char* const kPipeStyle =
    "QLabel { color: rgb(0,128,0); } QLabel:disabled { color: rgb(176,176,176); }";
}  // namespace

frmMain::frmMain() {
  setObjectName("frmMain");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(QString::fromUtf8("Zelkora®"));
  setFixedSize(ClientWidth, ClientHeight);
  // Icons are kept at indices 1 to 4 so the model's icon number indexes them directly; index 0
  // stays empty.
  for (int i = 1; i <= 4; ++i) icons_[static_cast<size_t>(i)] = UiLook::stateIcon(i);
  setWindowIcon(icons_[1]);
  build();
  // render() starts this single-shot timer for whatever is left of kRepaintMs, and its timeout
  // paints once.
  repaint_ = new QTimer(this);
  repaint_->setSingleShot(true);
  repaint_->setInterval(kRepaintMs);
  connect(repaint_, &QTimer::timeout, this, &frmMain::paintModel);
}

void frmMain::build() {
  lblON_ = UiLook::textPanel(this, {0, 1, 177, 63}, "lblON",
                             "Скорость соединения (во включенном режиме)");
  lblON_->setFont(UiLook::arial(26, true));
  buildPorts();
  buildTransferArea();
  buildButtons();
}

void frmMain::buildPorts() {
  QFrame* lblCOMS = UiLook::panel(this, {176, 1, 301, 63}, "lblCOMS");
  auto* vs = new QLabel("vs", lblCOMS);
  vs->setObjectName("lblVS");
  vs->setGeometry(135, 4, 32, 39);
  vs->setAlignment(Qt::AlignCenter);
  vs->setFont(UiLook::arial(12, true));
  vs->setStyleSheet("color: rgb(128,0,0);");
  lblCOMGroup_(1) = UiLook::textPanel(lblCOMS, {4, 4, 131, 39}, "lblCOM11");
  lblCOMGroup_(2) = UiLook::textPanel(lblCOMS, {167, 4, 129, 39}, "lblCOM22");
  for (QLabel* l : lblCOMGroup_) {
    l->setFont(UiLook::arial(14, true));
    // The name keeps clear of the parameter panel that overlaps its lower edge.
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setContentsMargins(0, 5, 0, 0);
  }
  lblParams_(1) =
      UiLook::textPanel(lblCOMS, {4, 36, 131, 21}, "lblParams1", "Параметры порта (Модем)");
  lblParams_(2) =
      UiLook::textPanel(lblCOMS, {167, 36, 129, 21}, "lblParams2", "Параметры порта (Korvane™)");
}

void frmMain::buildTransferArea() {
  QFrame* fra2 = UiLook::panel(this, {4, 64, 469, 67}, "fra2");
  lblThrough_(1) = UiLook::textPanel(fra2, {1, 4, 78, 21}, "lblThrough1",
                                     "Количество переданной информации из 1-го Порта (Модем)");
  lblCOM_(1) = UiLook::textPanel(fra2, {2, 24, 73, 21}, "lblCOM1", "Первый COM-Порт (Модем)");
  // Every gauge shares the 0 to kGaugeScale range and shows no text; its fill alone carries the
  // value.
  auto gauge = [fra2](const QRect& place, const char* name, const QString& tip) {
    auto* bar = new QProgressBar(fra2);
    bar->setObjectName(name);
    bar->setGeometry(place);
    bar->setTextVisible(false);
    bar->setRange(0, kGaugeScale);
    bar->setToolTip(tip);
    return bar;
  };
  proInBuffer_(1) =
      gauge({92, 4, 129, 18}, "proInBuffer1", "Заполнение Буфера приема (1-ый Порт) (Модем)");
  proOutBuffer_(1) =
      gauge({92, 24, 129, 18}, "proOutBuffer1", "Заполнение Буфера передачи (1-ый Порт) (Модем)");
  proOutBuffer_(2) = gauge({248, 4, 129, 18}, "proOutBuffer2",
                           "Заполнение Буфера передачи (2-ой Порт) (Korvane™)");
  proInBuffer_(2) =
      gauge({248, 24, 129, 18}, "proInBuffer2", "Заполнение Буфера приема (2-ой Порт) (Korvane™)");
  // The arrows fill the gaps beside and between the gauges of their row.
  const std::array<QRect, 3> gaps{QRect(79, 0, 13, 18), QRect(221, 0, 27, 18),
                                  QRect(377, 0, 15, 18)};
  // The upper row runs from port 1's receive gauge to port 2's send gauge, the path from 1 to 2,
  // so its arrows point right at y 4; the lower row is the reverse path, so its arrows point left
  // at y 24.
  for (size_t i = 0; i < 3; ++i) {
    pipe1TO2_[i] = new QLabel(QString::fromUtf8("►"), fra2);
    pipe1TO2_[i]->setObjectName(QString("lbl1TO2Pipe%1").arg(i));
    pipe1TO2_[i]->setGeometry(gaps[i].translated(0, 4));
    pipe2TO1_[i] = new QLabel(QString::fromUtf8("◄"), fra2);
    pipe2TO1_[i]->setObjectName(QString("lbl2TO1Pipe%1").arg(i));
    pipe2TO1_[i]->setGeometry(gaps[i].translated(0, 24));
    for (QLabel* l : {pipe1TO2_[i], pipe2TO1_[i]}) {
      l->setAlignment(Qt::AlignCenter);
      l->setFont(UiLook::arial(9, true));
      l->setStyleSheet(kPipeStyle);
    }
  }
  lblCOM_(2) = UiLook::textPanel(fra2, {392, 1, 74, 21}, "lblCOM2", "Второй COM-Порт (Korvane™)");
  lblThrough_(2) = UiLook::textPanel(fra2, {392, 24, 74, 21}, "lblThrough2",
                                     "Количество переданной информации из 2-го Порта (Korvane™)");
  // The counters change while data flows: with a background of their own (the panel's
  // colour, so they look the same) a repaint of one is the label alone, not the panel
  // and the window behind it as well.
  for (QLabel* counter : {lblThrough_(1), lblThrough_(2)}) counter->setAutoFillBackground(true);

  const std::array<const char*, LampCount> lampNames{"RI", "CD", "CTS", "RTS", "DSR", "DTR"};
  const PortPair<QRect> staPlace{QRect(4, 44, 225, 20), QRect(240, 44, 225, 20)};
  const PortPair<const char*> staName{"sta1", "sta2"};
  const PortPair<QString> staTip{"Лампочки 1-го Порта (Модем)", "Лампочки 2-го Порта (Korvane™)"};
  for (int n = 1; n <= 2; ++n) {
    auto* sta = new QFrame(fra2);
    sta->setObjectName(staName(n));
    sta->setGeometry(staPlace(n));
    sta->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    sta->setToolTip(staTip(n));  // the lamps show their bar's tooltip
    sta->setStyleSheet(kLampStyle);
    for (size_t k = 0; k < LampCount; ++k) {
      auto* lamp = new QLabel(lampNames[k], sta);
      lamp->setObjectName(QString("%1%2").arg(staName(n)).arg(lampNames[k]));
      // Lamps are 36 px wide and 37 px apart, so the six span 2 + 5 * 37 + 36 = 223 px of the 225
      // px bar.
      lamp->setGeometry(2 + static_cast<int>(k) * 37, 2, 36, 16);
      lamp->setAlignment(Qt::AlignCenter);
      lamp->setFont(UiLook::arial(7, true));
      // Lamps start disabled, and so grey, until a paint enables the lit ones.
      lamp->setEnabled(false);
      lamps_(n)[k] = lamp;
    }
  }
}

void frmMain::buildButtons() {
  auto* fraX = new QGroupBox(this);
  fraX->setObjectName("fraX");
  fraX->setGeometry(8, 130, 209, 49);
  auto relayButton = [fraX](int x, const char* name, const QString& tip) {
    auto* b = new QPushButton(fraX);
    b->setObjectName(name);
    b->setGeometry(x, 9, 65, 37);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::TabFocus);
    b->setIconSize(QSize(24, 24));
    return b;
  };
  cmdON_ = relayButton(4, "cmdON", "Пуск");
  cmdON_->setIcon(UiLook::symbol(UiLook::Symbol::Start));
  cmdPause_ = relayButton(72, "cmdPause", "Пауза");
  cmdPause_->setText("| |");
  cmdPause_->setFont(UiLook::arial(16, true));
  // A palette set once, not a style sheet: a style sheet gives the button a new palette
  // at every change of its enabled state, and Qt's pixmap cache keeps the button's
  // pictures painted with each of them, so that every relay on and off cost memory.
  QPalette pauseColours = cmdPause_->palette();
  pauseColours.setColor(QPalette::ButtonText, QColor(128, 0, 0));
  pauseColours.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(192, 160, 160));
  cmdPause_->setPalette(pauseColours);
  cmdOFF_ = relayButton(140, "cmdOFF", "Слив/Стоп/Стоп Слива");
  cmdOFF_->setIcon(UiLook::symbol(UiLook::Symbol::Stop));

  // Buttons with no caption or no tip pass an empty string; a tooltip is set only when the tip is
  // not empty.
  auto button = [this](const QRect& place, const char* name, const QString& caption,
                       const QString& tip) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setGeometry(place);
    if (!tip.isEmpty()) b->setToolTip(tip);
    return b;
  };
  cmdConfig_ = button({232, 144, 109, 29}, "cmdConfig", "Настройки", {});
  cmdHide_ = button({356, 144, 37, 29}, "cmdHide", {}, "Закрыть Панель Управления");
  cmdHide_->setIcon(UiLook::symbol(UiLook::Symbol::Cross));
  cmdHide_->setIconSize(QSize(18, 18));
  cmdHelp_ = button({408, 144, 29, 29}, "cmdHelp", "?", "Помощь...");
  cmdAbout_ = button({440, 144, 29, 29}, "cmdAbout", "i", "О Программе");
  cmdHelp_->setFont(UiLook::arial(11, true));
  cmdAbout_->setFont(UiLook::arial(11, true));
}

void frmMain::bind(Program& program) {
  program_ = &program;
  // Each lambda reads program_ when it is clicked, which is why bind() has to come before the
  // first click.
  connect(cmdON_, &QPushButton::clicked, this, [this] { program_->relayControl.cmdON_Click(); });
  connect(cmdPause_, &QPushButton::clicked, this,
          [this] { program_->relayControl.cmdPause_Click(); });
  connect(cmdOFF_, &QPushButton::clicked, this, [this] { program_->relayControl.cmdOFF_Click(); });
  connect(cmdConfig_, &QPushButton::clicked, this,
          [this] { program_->panelCommands.cmdConfig_Click(); });
  connect(cmdHide_, &QPushButton::clicked, this,
          [this] { program_->panelCommands.cmdHide_Click(); });
  connect(cmdHelp_, &QPushButton::clicked, this,
          [this] { program_->panelCommands.cmdHelp_Click(); });
  connect(cmdAbout_, &QPushButton::clicked, this,
          [this] { program_->panelCommands.cmdAbout_Click(); });
}

// findChild searches every descendant, so "cmdON" finds the button inside fraX; an unknown name
// gives null.
QPushButton* frmMain::button(const char* name) const {
  return findChild<QPushButton*>(name);
}

// A render after a quiet spell paints at once (a gauge tick of an idle relay wakes the
// program once, not twice); renders that follow within kRepaintMs of a paint are gathered
// into one repaint at the end of that time.
void frmMain::render(const PanelModel& model) {
  // Only the pointer is kept: the model must still be alive when a deferred paint runs, and that
  // paint shows the model's state at that moment, not at this call.
  model_ = &model;
  // A repaint is already pending and will read model_ when it runs, so this call needs nothing
  // more.
  if (repaint_->isActive()) return;
  // Before the first paint sincePaint_ is invalid and counts as a full interval, so the first
  // render paints at once. A render 30 ms after a paint starts the timer for the remaining 70 ms.
  const qint64 since = sincePaint_.isValid() ? sincePaint_.elapsed() : kRepaintMs;
  if (since >= kRepaintMs) {
    paintModel();
  } else {
    repaint_->start(static_cast<int>(kRepaintMs - since));
  }
}

void frmMain::flush() {
  // The timer is stopped first so it does not fire afterwards and paint the same model a second
  // time.
  repaint_->stop();
  paintModel();
}

void frmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Showing the window paints at once, so it does not appear with a deferred paint still pending.
  flush();
}

// Only what changed since the last paint is touched: after a relayed block that is a
// counter or a gauge, and composing style sheets and texts for every label would cost
// more than the block did.
void frmMain::paintModel() {
  // Nothing can be painted before the first render() supplies a model.
  if (model_ == nullptr) return;
  sincePaint_.restart();
  const PanelModel& m = *model_;
  // An empty painted_ means nothing has been painted yet. was then refers to m itself, so every
  // comparison finds no change, and the all flag alone makes each part paint.
  const bool all = !painted_.has_value();
  const PanelModel& was = all ? m : *painted_;
  if (all || m.caption != was.caption) {
    const QString caption = QString::fromStdString(m.caption);
    if (windowTitle() != caption) setWindowTitle(caption);
  }
  // The icon is clamped to 1 to 4 to stay inside icons_; shownIcon_ starts at 0, so the first
  // paint always sets an icon.
  const int icon = std::clamp(m.icon, 1, 4);
  if (icon != shownIcon_) {
    setWindowIcon(icons_[static_cast<size_t>(icon)]);
    shownIcon_ = icon;
  }
  if (all || !(m.lblON == was.lblON)) {
    setText(lblON_, m.lblON.text);
    // The font is rebuilt only when the size changes; shownPointSize_ starts at 0, so the first
    // paint always sets it.
    if (m.lblON.pointSize != shownPointSize_) {
      lblON_->setFont(UiLook::arial(m.lblON.pointSize, true));
      shownPointSize_ = m.lblON.pointSize;
    }
    setCss(lblON_, UiLook::colourCss(m.lblON.colour));
  }
  // Each tuple holds a button, its new enabled state and its last painted state. cmdHide_ is not
  // among them, and paintModel never enables or disables it.
  const std::array<std::tuple<QPushButton*, bool, bool>, 6> buttons{
      {{cmdON_, m.cmdON, was.cmdON},
       {cmdPause_, m.cmdPause, was.cmdPause},
       {cmdOFF_, m.cmdOFF, was.cmdOFF},
       {cmdConfig_, m.cmdConfig, was.cmdConfig},
       {cmdAbout_, m.cmdAbout, was.cmdAbout},
       {cmdHelp_, m.cmdHelp, was.cmdHelp}}};
  for (const auto& [button, enabled, before] : buttons) {
    if (all || enabled != before) button->setEnabled(enabled);
  }

  // shownGaugeLook_ starts at -1, so the first paint always restyles. A change of smoothGauges
  // restyles all four gauges and repaints their values, even when those values are unchanged.
  const int gaugeLook = m.smoothGauges ? 1 : 0;
  const bool restyle = gaugeLook != shownGaugeLook_;
  shownGaugeLook_ = gaugeLook;
  auto paintGauge = [restyle, all, &m](QProgressBar* bar, const Gauge& g, const Gauge& before) {
    if (restyle) bar->setStyleSheet(UiLook::gaugeCss(m.smoothGauges));
    if (!all && !restyle && g == before) return;
    // The span has a small floor so that min == max does not divide by zero. With min 0, max 200
    // and value 50 the share is 0.25, and the bar gets 2500.
    const float span = std::max(g.max - g.min, 0.0001f);
    const float share = std::clamp((g.value - g.min) / span, 0.0f, 1.0f);
    bar->setValue(static_cast<int>(std::lround(share * kGaugeScale)));
    bar->setEnabled(g.enabled);
  };
  for (int n = 1; n <= 2; ++n) {
    if (all || m.lblCOM(n) != was.lblCOM(n)) setText(lblCOM_(n), m.lblCOM(n));
    if (all || m.lblCOMGroup(n) != was.lblCOMGroup(n)) setText(lblCOMGroup_(n), m.lblCOMGroup(n));
    if (all || !(m.lblParams(n) == was.lblParams(n))) {
      setText(lblParams_(n), m.lblParams(n).text);
      setCss(lblParams_(n), UiLook::colourCss(m.lblParams(n).colour));
    }
    if (all || m.lblThrough(n) != was.lblThrough(n)) setText(lblThrough_(n), m.lblThrough(n));
    // A port's lamps are compared as one array; any change re-enables or disables all six of them.
    if (all || m.lamps(n) != was.lamps(n)) {
      for (size_t k = 0; k < LampCount; ++k) lamps_(n)[k]->setEnabled(m.lamps(n)[k]);
    }
    paintGauge(proInBuffer_(n), m.proInBuffer(n), was.proInBuffer(n));
    paintGauge(proOutBuffer_(n), m.proOutBuffer(n), was.proOutBuffer(n));
  }
  // The direction flags also grey out the counters, so a direction's counter and its three arrows
  // always change together.
  if (all || m.pipe1TO2 != was.pipe1TO2 || m.pipe2TO1 != was.pipe2TO1) {
    lblThrough_(1)->setEnabled(m.pipe1TO2);
    lblThrough_(2)->setEnabled(m.pipe2TO1);
    for (size_t i = 0; i < 3; ++i) {
      pipe1TO2_[i]->setEnabled(m.pipe1TO2);
      pipe2TO1_[i]->setEnabled(m.pipe2TO1);
    }
  }
  // A copy, not a pointer, so the next paint compares against what is actually shown even if the
  // caller changes its model in place.
  painted_ = m;
}

void frmMain::setBusy(bool busy) {
  if (busy) {
    // Busy calls nest: only the first busy call sets the wait cursor and disables the window, and
    // only the matching last release undoes that. A release while the count is 0 is ignored.
    if (busy_++ == 0) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      setEnabled(false);
    }
  } else if (busy_ > 0 && --busy_ == 0) {
    QApplication::restoreOverrideCursor();
    setEnabled(true);
  }
}

bool frmMain::isNormalState() const {
  return !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
}

void frmMain::showNormal() {
  QWidget::showNormal();
  raise();
  activateWindow();
}

void frmMain::focus() {
  raise();
  activateWindow();
}

Twips frmMain::position() const {
  const QPoint p = frameGeometry().topLeft();
  // At 15 twips per pixel, x = 100 px is stored as 1500 twips. The frame's top-left is used, the
  // same point QWidget::move places for a top-level window, so move(position()) returns the window
  // to where it was.
  return {p.x() * TwipsPerPixel, p.y() * TwipsPerPixel};
}

void frmMain::move(Twips where) {
  auto pixels = [](int twips) {
    // Twips are rounded to the nearest pixel: 1507 twips gives 100.47, which rounds to 100 px.
    return static_cast<int>(std::lround(twips / double(TwipsPerPixel)));
  };
  QWidget::move(pixels(where.x), pixels(where.y));
}

Twips frmMain::screenSize() const {
  const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  // With no screen known, the size falls back to 1024 x 768 px, which is 15360 x 11520 twips.
  const QSize size = s != nullptr ? s->geometry().size() : QSize(1024, 768);
  return {size.width() * TwipsPerPixel, size.height() * TwipsPerPixel};
}

void frmMain::unload() {
  close();
}

void frmMain::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Activation changes arrive both on gaining and on losing focus; only a loss while the window is
  // visible, and after bind(), is reported.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && program_ != nullptr &&
      QWidget::isVisible()) {
    program_->panelCommands.Form_Deactivate();
  }
}

void frmMain::closeEvent(QCloseEvent* event) {
  bool cancel = false;
  // Form_QueryUnload can set cancel, in which case the close is refused and the window stays open.
  if (program_ != nullptr) program_->startupShutdown.Form_QueryUnload(cancel);
  if (cancel) {
    event->ignore();
    return;
  }
  event->accept();
  // Accepting the close ends the whole application, not just this window.
  QCoreApplication::quit();
}

}  // namespace zelkora
