#include "app/ButtonKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace vx {
namespace {

class ButtonKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        return PressOnEnter(watched, static_cast<QKeyEvent&>(*event));
      case QEvent::Show:
      case QEvent::FocusIn:
        ShowFocusMarks(watched);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // Outside a dialog a button ignores Enter by itself. Inside one it would
  // take it too; the event is used up here, so it is pressed once.
  static bool PressOnEnter(QObject* watched, const QKeyEvent& key) {
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key.isAutoRepeat()) return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || !button->isEnabled()) return false;
    button->click();
    return true;
  }

  // The style draws focus marks only in a window where the focus was last
  // moved from the keyboard; the program's windows always show them, as
  // "Ввести файлы" with the focus after start must show it.
  static void ShowFocusMarks(QObject* watched) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return;
    QWidget* window = widget->window();
    if (!window->testAttribute(Qt::WA_KeyboardFocusChange))
      window->setAttribute(Qt::WA_KeyboardFocusChange);
  }
};

}  // namespace

void InstallButtonKeys() {
  // Gone with the application that owned it: a new one gets its own.
  static QPointer<ButtonKeys> installed;
  if (installed || !qApp) return;
  installed = new ButtonKeys(qApp);
  qApp->installEventFilter(installed);
}

}  // namespace vx
