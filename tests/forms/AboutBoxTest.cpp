/*
 * Checks the about box's address helpers, its clickable labels and its layout. The helpers are
 * first tested alone on plain strings; the box test then clicks labels while the form is shown
 * modally and compares the recorded addresses with what those helpers give.
 */
#include <QLabel>
#include <QMouseEvent>
#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <vector>

#include "about/AboutBox.h"
#include "about/AboutLinks.h"
#include "tests/support/ScriptedDialogs.h"

namespace vx {
namespace {

TEST(AboutLinks, WebAddressIsShownBareAndOpenedWithSchemeAndSlash) {
  const struct {
    const char* address;
    const char* text;
    const char* target;
  } cases[] = {
      {"http://kvadris.example", "kvadris.example", "http://kvadris.example/"},
      {"kvadris.example", "kvadris.example", "http://kvadris.example/"},
      {"https://kvadris.example/", "kvadris.example", "https://kvadris.example/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WebLinkText(c.address), c.text);
    EXPECT_EQ(WebLinkTarget(c.address), c.target);
  }
  EXPECT_EQ(MailLinkTarget("info@kvadris.example"), "mailto:info@kvadris.example");
}

void Click(QLabel& label) {
  const QPointF inside(2, 2);
  // Both events go straight to the label through sendEvent, so no real pointer is needed. The
  // release lists no button as still held, as Qt does once the left one is up.
  QMouseEvent press(QEvent::MouseButtonPress, inside, label.mapToGlobal(inside), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, inside, label.mapToGlobal(inside),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&label, &press);
  QApplication::sendEvent(&label, &release);
}

TEST(AboutBox, LinkLabelsOpenTheirAddressesAndTheBoxStaysOpen) {
  test::ScriptedDialogs dialogs;
  ProgramState state;
  TForm5 form(state);
  // Queued before ShowModal, which runs it with the box open, so isVisible tells whether a click
  // closed it.
  dialogs.modalActions.push_back([&form](QWidget&) {
    Click(*form.Label5);
    Click(*form.Label6);
    Click(*form.Label4);  // not a link
    EXPECT_TRUE(form.isVisible());
  });
  Dialogs().ShowModal(form);
  // Exactly two addresses, in click order: the click on Label4 must leave no entry.
  EXPECT_EQ(dialogs.openedUrls,
            (std::vector<std::string>{WebLinkTarget(MakerWebAddress()),
                                      MailLinkTarget(MakerEmail())}));
  EXPECT_EQ(form.Label5->text().toStdString(), WebLinkText(MakerWebAddress()));
}

TEST(AboutBox, VersionLineHoldsVersionAndDateAndIsNotCut) {
  ProgramState state;
  TForm5 form(state);
  const QString line = form.Label3->text();
  EXPECT_TRUE(line.startsWith("Версия 1.0 "));
  EXPECT_TRUE(line.endsWith(" март 2014 г."));
  EXPECT_GE(form.Label3->width(), form.Label3->sizeHint().width());
  EXPECT_LE(form.Label3->geometry().right(), form.width());
}

// Every text, the picture and the button stand at their own places inside
// the box, none over another.
TEST(AboutBox, ItsPartsStandApartInsideTheBox) {
  ProgramState state;
  TForm5 form(state);
  const std::vector<QWidget*> parts{form.Label1, form.Image1, form.Label2, form.Label3,
                                    form.Label4, form.Label5, form.Label6, form.Button1};
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_TRUE(form.rect().contains(parts[i]->geometry())) << i;
    // Starting at i + 1 takes each pair once: 8 parts give 28 pairs.
    for (size_t j = i + 1; j < parts.size(); ++j)
      EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry())) << i << " and " << j;
  }
}

}  // namespace
}  // namespace vx
