#include "about/AboutBox.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

#include "about/AboutLinks.h"
#include "state/DialogLayer.h"

// The picture lives in a static library's resource objects, which the linker
// drops unless something refers to them.
static void InitAboutPicture() { Q_INIT_RESOURCE(dialogs); }

namespace vx {
namespace {

QFont BoldSerif(int pixels) {
  QFont f("Times New Roman");
  f.setPixelSize(pixels);
  f.setBold(true);
  return f;
}

// A label that keeps at least its designed size but never cuts its text.
QLabel* TextLabel(QWidget* parent, const QString& text, int left, int top, int width, int height,
                  int pixels) {
  auto* label = new QLabel(text, parent);
  label->setFont(BoldSerif(pixels));
  label->move(left, top);
  const QSize natural = label->sizeHint();
  label->resize(std::max(width, natural.width()), std::max(height, natural.height()));
  return label;
}

}  // namespace

TForm5::TForm5(ProgramState&, QWidget* parent) : QDialog(parent) {
  InitAboutPicture();
  setWindowTitle(QStringLiteral("О программе"));
  setFixedSize(421, 231);
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  Label1 = TextLabel(this, QStringLiteral("Vexplot (Quillaplot)"), 72, 8, 263, 19, 16);

  Image1 = new QLabel(this);
  Image1->setGeometry(8, 33, 81, 73);
  Image1->setPixmap(QPixmap(QStringLiteral(":/dialogs/about.png")));

  Label2 = new QLabel(
      QStringLiteral("Программа построения графиков по результатам, полученным от устройств "
                     "ОРВИКС любой модификации, записанных в текстовом файле, который "
                     "сформирован пакетом Orvidesk."),
      this);
  Label2->setFont(BoldSerif(13));
  Label2->setWordWrap(true);
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label2->setGeometry(95, 33, 318, 80);

  // The spaces push the date to the right end of the version line.
  Label3 = TextLabel(this, QStringLiteral("Версия 1.0") + QString(65, ' ') +
                               QStringLiteral("март 2014 г."),
                     32, 119, 325, 15, 13);
  Label4 = TextLabel(this, QStringLiteral("RUD \"Квадрис\""), 32, 146, 75, 15, 13);

  Label5 = TextLabel(this, QString::fromStdString(WebLinkText(MakerWebAddress())), 34, 167, 55,
                     15, 13);
  Label6 = TextLabel(this, QString::fromStdString(MakerEmail()), 273, 167, 94, 15, 13);
  for (QLabel* link : {Label5, Label6}) {
    QPalette p = link->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    link->setPalette(p);
    link->installEventFilter(this);
  }

  Button1 = new QPushButton(QStringLiteral("ОК"), this);
  Button1->setGeometry(160, 190, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
}

// What the desktop does with the address is its own affair: no program for
// it is not the About box's failure.
void TForm5::Label5Click() { Dialogs().OpenUrl(WebLinkTarget(MakerWebAddress())); }
void TForm5::Label6Click() { Dialogs().OpenUrl(MailLinkTarget(MakerEmail())); }
void TForm5::Button1Click() { close(); }

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    const auto* label = static_cast<QWidget*>(watched);
    // A click is a release over the label that was pressed.
    if (label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
      if (watched == Label5) Label5Click();
      if (watched == Label6) Label6Click();
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vx
