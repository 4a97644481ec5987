#pragma once
// A load the user starts, from its question to its message: the files chosen
// in the open dialog of "Ввести файлы", dropped on a window or given to the
// program, and the file pointed to for a row whose file was not found. Each
// file loads on its own, so one that cannot be loaded stops none after it,
// and every file not loaded is named with its reason in one message after
// the load. A file the list holds already is asked about first, once for all
// such files. No widgets: the window appends the rows it gets back and shows
// the notice.
#include <cstddef>
#include <string>
#include <vector>

#include "state/Loader.h"
#include "state/ProgramState.h"

namespace vx {

// Reasons named in the message after a load.
inline constexpr const char* kOtherDeviceText = "файл другого устройства";
inline constexpr const char* kFileNotFoundText = "файл не найден";
// The row menu's item that points a row whose file was not found to its file.
inline constexpr const char* kPointToFileItem = "Указать файл...";

// True for each of `files` to load. A file that `listed` holds, or that comes
// a second time among `files`, is a repeat: the repeats are asked about once
// for all of them ("Файл уже в списке: .... Добавить еще раз?", No
// preselected), and No leaves them out. Two paths are the same file when
// they lead to it by any way (".." or a link).
std::vector<bool> WantedFiles(const std::vector<std::string>& listed,
                              const std::vector<std::string>& files);

// The layouts of the tables among `files` that the load reads with, in
// their order, decided on the window's thread before the reading goes
// aside: the one remembered for its header or given to the load
// (ConfirmedLayout), else the one the user confirms in the dialog
// "Импорт таблицы" (through the dialog layer), asked file by file; "Применить ко всем" gives the layout, or the cancel,
// to the files after it of the same header without asking. Empty for a
// file that is no table, that cannot be read, or whose dialog was cancelled.
struct ConfirmedLayouts {
  std::vector<std::string> layouts;
  // The header signature a layout confirmed in the dialog is remembered
  // under once its file has loaded; empty for the others.
  std::vector<std::string> remember;
};
ConfirmedLayouts ConfirmTableLayouts(const ProgramState& state, const std::vector<std::string>& files);

struct FilesLoad {
  std::vector<LoadedRow> rows;  // appended to the list, in order
  // A file passed the device test: the list's column 4 is headed
  // "Диапазон дат" from now on.
  bool admitted = false;
  // Every file given that got no row, in their order, with its reason.
  std::vector<FileLoadOutcome> notLoaded;
  // The files the load took on, the repeats the user left out not counted.
  std::size_t given = 0;
};

// The load of files the user gave: the repeats asked about, the layouts of
// the tables among them confirmed (ConfirmTableLayouts), then each file as
// "Ввести файлы" loads it (device test, summary, row limit), the files after
// one that fails going on.
// `reader` reads the files (ReadEachForLoad by default); each file is then
// taken or refused here, in order.
FilesLoad LoadGivenFiles(ProgramState& state, const std::vector<std::string>& files,
                         const LoadReader& reader = {});

// The file pointed to ("Указать файл...") for row `row`, whose file was not
// found: asked about when the list holds it in another row, then loaded into
// the row, which gets back the tick its setup gave it. Nothing changes when
// it is not loaded.
FilesLoad LoadIntoMissingRow(ProgramState& state, int row, const std::string& path);

// What is said after a load.
struct LoadNotice {
  std::string text;    // empty: nothing
  bool error = false;  // in the error box, as a file's error is shown
  // Every file not loaded with its reason, behind the box's button, when
  // the text names only some of them; else empty.
  std::string details;
};

// One file given that could not be read is shown as its error alone, in the
// error box, as the load of a single file always showed it. Otherwise every
// file not loaded is named in one message: "Не загружены файлы: 2 из 5.", a
// line for each with its reason, the files the row limit left out counted
// in one line; in the error box when one of them could not be read. Where
// the text cannot name them all, its details do.
LoadNotice NoticeOfLoad(const FilesLoad& load);

// The lines of such a message naming the files: a file's error as it stands
// (it names the file), other reasons after the path ("... - файл другого
// устройства"); at most a screenful of them, the rest counted in a line.
// The files the row limit left out are counted in a last line.
std::string NotLoadedLines(const std::vector<FileLoadOutcome>& notLoaded);

// Every file of `notLoaded`, a line each with its reason, the files the row
// limit left out named as well; empty when NotLoadedLines names them all.
std::string NotLoadedDetails(const std::vector<FileLoadOutcome>& notLoaded);

// Shows a notice through the dialog layer, its details behind the box's
// button; nothing for an empty one.
void ShowNotice(const LoadNotice& notice);

}  // namespace vx
