#pragma once
#include <QStringList>
#include <QTranslator>

#include "state/DialogLayer.h"

namespace vx {

// "Description|pattern|Description|pattern" as the file dialog's name filters,
// "Description (pattern)". A pattern "*.*" means every file, as it does where
// the filter texts come from; here it would leave out names without a dot, so
// it becomes "*".
QStringList FileDialogNameFilters(const std::string& filter);

// The name a save dialog gives back: one typed without an extension takes
// that of the name filter chosen beside it ("PNG (*.png)" gives ".png"), as
// the dialog shows it; a filter of every file adds none.
QString WithChosenExtension(const QString& path, const QString& nameFilter);

// Qt's own Russian texts for its standard dialogs, their buttons and the
// context menus of its controls, as the program's users see them in every
// other program: the system's Qt translations (qtbase_ru.qm), found where Qt
// keeps them. The translator belongs to the application; nullptr when the
// translations are not installed, and Qt's texts stay English.
QTranslator* InstallQtTranslations();

// The real dialogs, shown with Qt.
class QtDialogLayer : public DialogLayer {
 public:
  void ShowMessage(const std::string& text) override;
  void ShowDetailedMessage(const std::string& text, const std::string& details) override;
  void ShowWarning(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void ShowDetailedError(const std::string& text, const std::string& details) override;
  void ShowStopError(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  bool AskYesNo(const std::string& text, Preselected preselected) override;
  std::vector<std::string> OpenFiles(const OpenFilesRequest& request) override;
  std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override;
  std::optional<std::string> ChooseFolder(const std::string& caption,
                                          const std::string& startDir) override;
  std::optional<std::string> SaveFile(const SaveFileRequest& request) override;
  bool AskPassword(const std::string& prompt, SecretText& password) override;
  bool AskTableImport(TableImport& import) override;
  void ShowModal(QWidget& window) override;
  void OpenUrl(const std::string& url) override;
  bool OpenDocument(const std::string& path) override;
};

}  // namespace vx
