/*
 * Each render overload compares the widget's text, items, check state, range, value, enablement
 * and tooltip with the model and sets only what differs. Rendering the same model again therefore
 * leaves the widget untouched. Small helpers convert std::string to QString and change a tooltip
 * only when it differs.
 */
#include "ui/ControlBinding.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "ui/UiLook.h"

namespace zelkora {

namespace {
QString text(const std::string& s) {
  return QString::fromStdString(s);
}

void setTip(QWidget* widget, const std::string& tip) {
  if (widget->toolTip() != text(tip)) widget->setToolTip(text(tip));
}
}  // namespace

void ControlBinding::enable(QWidget* widget, bool enabled) {
  // isEnabledTo(parent) reads the widget's own enabled flag regardless of whether the parent is
  // disabled, so a control inside a disabled group is still compared with its own setting.
  if (widget->isEnabledTo(widget->parentWidget()) != enabled) widget->setEnabled(enabled);
}

void ControlBinding::render(QComboBox* widget, const ComboBox& model) {
  const QSignalBlocker quiet(widget);
  // Trailing items beyond the model's count are removed first: a widget with 5 items and a model
  // of 3 loses the last 2, then the rest are appended or retitled in place.
  const int count = static_cast<int>(model.items.size());
  while (widget->count() > count) widget->removeItem(widget->count() - 1);
  for (int i = 0; i < count; ++i) {
    const QString item = text(model.items[static_cast<size_t>(i)]);
    if (i >= widget->count()) {
      widget->addItem(item);
    } else if (widget->itemText(i) != item) {
      widget->setItemText(i, item);
    }
  }
  for (int i = 0; i < count; ++i) {
    const auto item = static_cast<size_t>(i);
    // A model with fewer tooltips than items gives the remaining items an empty tooltip, clearing
    // any set before.
    const QString tip =
        item < model.itemToolTips.size() ? text(model.itemToolTips[item]) : QString();
    if (widget->itemData(i, Qt::ToolTipRole).toString() != tip) {
      widget->setItemData(i, tip, Qt::ToolTipRole);
    }
  }
  if (widget->currentIndex() != model.index) widget->setCurrentIndex(model.index);
  enable(widget, model.enabled);
  setTip(widget, model.toolTip);
}

void ControlBinding::render(QListWidget* widget, const ComboBox& model) {
  const QSignalBlocker quiet(widget);
  // takeItem gives up the list's ownership, so each surplus row is deleted here.
  const int count = static_cast<int>(model.items.size());
  while (widget->count() > count) delete widget->takeItem(widget->count() - 1);
  for (int i = 0; i < count; ++i) {
    const QString item = text(model.items[static_cast<size_t>(i)]);
    if (i >= widget->count()) {
      widget->addItem(item);
    } else if (widget->item(i)->text() != item) {
      widget->item(i)->setText(item);
    }
  }
  if (widget->currentRow() != model.index) widget->setCurrentRow(model.index);
  enable(widget, model.enabled);
  setTip(widget, model.toolTip);
}

void ControlBinding::render(QCheckBox* widget, const CheckBox& model) {
  const QSignalBlocker quiet(widget);
  if (widget->text() != text(model.caption)) widget->setText(text(model.caption));
  if (widget->isChecked() != model.checked) widget->setChecked(model.checked);
  enable(widget, model.enabled);
  setTip(widget, model.toolTip);
}

void ControlBinding::render(QRadioButton* widget, const OptionButton& model) {
  const QSignalBlocker quiet(widget);
  // The dialog decides which option is selected; the buttons do not exclude each other.
  widget->setAutoExclusive(false);
  if (widget->text() != text(model.caption)) widget->setText(text(model.caption));
  if (widget->isChecked() != model.selected) widget->setChecked(model.selected);
  enable(widget, model.enabled);
}

void ControlBinding::render(QSlider* widget, const Slider& model) {
  const QSignalBlocker quiet(widget);
  // The range is set before the value, so a value outside the old range but inside the new one is
  // not clamped.
  if (widget->minimum() != model.min || widget->maximum() != model.max) {
    widget->setRange(model.min, model.max);
  }
  if (widget->value() != model.value) widget->setValue(model.value);
  enable(widget, model.enabled);
}

void ControlBinding::render(QLabel* widget, const Label& model) {
  if (widget->text() != text(model.caption)) widget->setText(text(model.caption));
  // A point size of 0 or less leaves the font alone; otherwise only the size changes and family
  // and style stay.
  if (model.pointSize > 0 && widget->font().pointSize() != model.pointSize) {
    QFont font = widget->font();
    font.setPointSize(model.pointSize);
    widget->setFont(font);
  }
  enable(widget, model.enabled);
  // Most labels get their tooltip and colour from their window once; only a label the
  // model has given them to is the model's to change.
  static constexpr const char* kModelTip = "zelkoraModelTip";
  // The dynamic property remembers that the model once set a tooltip, so a later empty one clears
  // it instead of leaving the old text.
  if (!model.toolTip.empty() || widget->property(kModelTip).toBool()) {
    widget->setProperty(kModelTip, true);
    setTip(widget, model.toolTip);
  }
  static constexpr const char* kWarning = "zelkoraWarning";
  // Compared with the stored property, not the palette, so the colour changes only when the
  // warning state flips; clearing copies the parent's text colour back.
  if (widget->property(kWarning).toBool() != model.warning) {
    widget->setProperty(kWarning, model.warning);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText,
                     model.warning ? UiLook::warningColour()
                                   : widget->parentWidget()->palette().color(QPalette::WindowText));
    widget->setPalette(palette);
  }
}

void ControlBinding::render(QAbstractButton* widget, const Button& model) {
  if (widget->text() != text(model.caption)) widget->setText(text(model.caption));
  enable(widget, model.enabled);
  setTip(widget, model.toolTip);
}

void ControlBinding::render(QLineEdit* widget, const TextField& model) {
  const QSignalBlocker quiet(widget);
  if (widget->text() != text(model.text)) widget->setText(text(model.text));
  enable(widget, model.enabled);
  setTip(widget, model.toolTip);
}

void ControlBinding::render(QTextEdit* widget, const TextBox& model) {
  const QString shown = UiLook::displayText(model.text);
  // An equal text returns early, so the centring and cursor reset below run only when the content
  // changes.
  if (widget->toPlainText() == shown) return;
  widget->setPlainText(shown);
  QTextCursor all(widget->document());
  // Every block of the new text is selected and centred after it is set.
  all.select(QTextCursor::Document);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  all.mergeBlockFormat(centred);
  // Puts the cursor and view back at the first line, so a long text is shown from its start.
  widget->moveCursor(QTextCursor::Start);
}

}  // namespace zelkora
