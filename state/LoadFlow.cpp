/*
 * Carries a load from the chosen paths to the message about them. LoadGivenFiles settles repeats,
 * then table layouts, then loads, and last sorts the outcomes into rows and failures;
 * LoadIntoMissingRow takes one path through the same stages into an existing row. The questions
 * come first because the answers decide which files are read and with what layout. The resulting
 * FilesLoad goes to NoticeOfLoad for its wording, and ShowNotice picks the box. Lists belonging to
 * one load run parallel to its files, so their indexes must stay in step.
 */
#include "state/LoadFlow.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "loggerfile/TableReader.h"
#include "state/DialogLayer.h"
#include "state/TableImport.h"

namespace vx {
namespace {

// A message box taller than the screen hides its button: past this many
// files, the rest are counted.
constexpr std::size_t kMostFilesNamed = 20;

// The same text for every path that leads to one file.
std::string SameFileKey(const std::string& path) {
  // weakly_canonical follows links and also accepts a path whose last parts do not exist, so a
  // missing file still gets a key. If it fails, the path is only made absolute and tidied as text,
  // and failing that it is used as given.
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  if (!error) return canonical.string();
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

std::string AndMore(std::size_t more) { return "… и еще " + std::to_string(more); }

// With 23 paths the question gives the total, names the first 20 and ends the list with "… и еще
// 3".
std::string RepeatQuestion(const std::vector<std::string>& paths) {
  if (paths.size() == 1) return "Файл уже в списке: " + paths.front() + ". Добавить еще раз?";
  std::string text = "Файлы уже в списке: " + std::to_string(paths.size()) + ".";
  for (std::size_t i = 0; i < paths.size() && i < kMostFilesNamed; ++i) text += "\n" + paths[i];
  if (paths.size() > kMostFilesNamed) text += "\n" + AndMore(paths.size() - kMostFilesNamed);
  return text + "\nДобавить еще раз?";
}

std::string ListFullText() {
  return "список вмещает не более " + std::to_string(kMaxFileRows) + " файлов";
}

std::string ReasonLine(const FileLoadOutcome& file) {
  switch (file.kind) {
    case LoadFault::OtherDevice: return file.path + " - " + kOtherDeviceText;
    case LoadFault::NotFound: return file.path + " - " + kFileNotFoundText;
    case LoadFault::ListFull: return file.path + " - " + ListFullText();
    default: break;
  }
  // Flattened so that each file keeps to one line of the list: "a.txt: bad value\nrow 7" becomes
  // "a.txt: bad value; row 7".
  std::string reason = file.fault;
  // A reading's error says on a second line where it is.
  for (std::size_t at = reason.find('\n'); at != std::string::npos; at = reason.find('\n', at))
    reason.replace(at, 1, "; ");
  // The reader's errors name the file themselves.
  return reason.find(file.path) != std::string::npos ? reason : file.path + " - " + reason;
}

bool AnyUnreadable(const std::vector<FileLoadOutcome>& files) {
  for (const FileLoadOutcome& file : files)
    if (file.kind == LoadFault::Unreadable) return true;
  return false;
}

}  // namespace

// Both result lists have a slot for every file from the start, so skipping a file or catching an
// error simply leaves its slot empty and the others in place.
ConfirmedLayouts ConfirmTableLayouts(const ProgramState& state, const std::vector<std::string>& files) {
  ConfirmedLayouts confirmed;
  confirmed.layouts.resize(files.size());
  confirmed.remember.resize(files.size());
  std::map<std::string, std::string> applied;  // "Применить ко всем", by signature
  std::set<std::string> declined;              // cancelled with it
  for (std::size_t i = 0; i < files.size(); ++i) {
    // A file that cannot be read is the load's to name.
    try {
      const ChosenReader chosen = ChooseReader(files[i]);
      // Only a file that falls to the table reader and still lacks a layout goes on to the
      // questions.
      if (chosen.reader != &TableFiles() || chosen.admission.answer != Admission::Answer::AsksLayout) continue;
      // A layout remembered for its header, or given to the load: no
      // question, and the file is read with it where the load reads.
      if (const std::optional<std::string> known = ConfirmedLayout(state, chosen.admission)) {
        confirmed.layouts[i] = *known;
        continue;
      }
      const std::string& signature = chosen.admission.signature;
      // An empty signature matches no other file, so such a table is asked about on its own and
      // its answer is neither reused nor remembered.
      if (!signature.empty()) {
        // `remember` stays empty here: the file whose dialog gave the answer already carries the
        // signature.
        if (const auto given = applied.find(signature); given != applied.end()) {
          confirmed.layouts[i] = given->second;
          continue;
        }
        if (declined.count(signature)) continue;
      }
      TableImport import(files[i]);
      const bool ok = Dialogs().AskTableImport(import);
      if (ok) {
        confirmed.layouts[i] = import.LayoutText();
        confirmed.remember[i] = signature;
      }
      // Counts for a cancel as well. If a, b and c share a signature and a is cancelled with this
      // ticked, b and c are passed over without a dialog.
      if (import.applyToAll && !signature.empty()) {
        if (ok) applied[signature] = import.LayoutText();
        else declined.insert(signature);
      }
    } catch (const std::exception&) {
    }
  }
  return confirmed;
}

std::vector<bool> WantedFiles(const std::vector<std::string>& listed,
                              const std::vector<std::string>& files) {
  std::vector<bool> wanted(files.size(), true);
  // `seen` finds the repeats, while `asked` keeps the question from naming a file twice. With a
  // listed and b, a, a, b given, positions 1, 2 and 3 are repeats and the question names a and b;
  // No then keeps only the first b.
  std::set<std::string> seen, asked;
  for (const std::string& path : listed) seen.insert(SameFileKey(path));
  std::vector<std::size_t> repeats;
  std::vector<std::string> repeated;  // each file once, as first given again
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string key = SameFileKey(files[i]);
    if (seen.insert(key).second) continue;
    repeats.push_back(i);
    if (asked.insert(key).second) repeated.push_back(files[i]);
  }
  // Without repeats the first test settles it and no dialog appears.
  if (repeats.empty() ||
      Dialogs().AskYesNo(RepeatQuestion(repeated), DialogLayer::Preselected::No))
    return wanted;
  for (std::size_t i : repeats) wanted[i] = false;
  return wanted;
}

FilesLoad LoadGivenFiles(ProgramState& state, const std::vector<std::string>& files,
                         const LoadReader& reader) {
  FilesLoad load;
  const std::vector<bool> wanted = WantedFiles(state.SourceFiles, files);
  std::vector<std::string> taken;
  for (std::size_t i = 0; i < files.size(); ++i)
    if (wanted[i]) taken.push_back(files[i]);
  load.given = taken.size();
  // Works on `taken`, not `files`, so that no layout is asked for a file the user has just left
  // out.
  const ConfirmedLayouts confirmed = ConfirmTableLayouts(state, taken);
  std::vector<FileLoadOutcome> outcomes = LoadEachFile(state, taken, reader, confirmed.layouts);
  // Outcome i must belong to taken[i], because the layouts and signatures are looked up by the
  // same index.
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    FileLoadOutcome& file = outcomes[i];
    // A layout is remembered once a file has loaded with it.
    if (file.row && !confirmed.remember[i].empty()) state.TableLayouts[confirmed.remember[i]] = confirmed.layouts[i];
    // Stays true once one file has passed, even if that file then got no row.
    load.admitted = load.admitted || file.admitted;
    if (file.row) load.rows.push_back(std::move(*file.row));
    else load.notLoaded.push_back(std::move(file));
  }
  return load;
}

FilesLoad LoadIntoMissingRow(ProgramState& state, int row, const std::string& path) {
  FilesLoad load;
  // Rows count from 1, so the last valid row equals the size of SourceFiles.
  if (!state.FileMissing(row) || static_cast<std::size_t>(row) > state.SourceFiles.size()) return load;
  // The row's own path is taken out first, or pointing to the very path that was missing would
  // count as a repeat. Row 3 is element 2 here, while the Series lists below are indexed by the
  // row itself.
  std::vector<std::string> others = state.SourceFiles;
  others.erase(others.begin() + row - 1);
  if (!WantedFiles(others, {path}).front()) return load;
  load.given = 1;
  // Copied before the load, since it is put back after LoadIntoRow has worked on the state.
  const bool tick = *state.SeriesMissingTick[static_cast<std::size_t>(row)];
  // A table's row from a setup keeps the layout the setup gave it.
  const std::string& kept = state.SeriesLayout[static_cast<std::size_t>(row)];
  // The empty signature keeps a layout that came from a setup from being remembered for a header.
  ConfirmedLayouts confirmed{{kept}, {std::string()}};
  if (kept.empty()) confirmed = ConfirmTableLayouts(state, {path});
  FileLoadOutcome file = LoadIntoRow(state, path, row, confirmed.layouts.front());
  load.admitted = file.admitted;
  if (!file.row) {
    load.notLoaded.push_back(std::move(file));
    return load;
  }
  if (!confirmed.remember.front().empty()) state.TableLayouts[confirmed.remember.front()] = confirmed.layouts.front();
  // Reached only after a successful load. A failed one has returned above with the tick still
  // held, so the row can be pointed to a file again.
  state.SeriesMissingTick[static_cast<std::size_t>(row)] = std::nullopt;
  state.SeriesInclude[static_cast<std::size_t>(row)] = tick ? 1 : 0;
  load.rows.push_back(std::move(*file.row));
  return load;
}

std::string NotLoadedLines(const std::vector<FileLoadOutcome>& notLoaded) {
  std::string text;
  // Files over the row limit do not use up the named places. Of 25 files, 3 of them over the
  // limit, 20 are named, 2 are counted as more and 3 go into the last line.
  std::size_t named = 0, more = 0, full = 0;
  for (const FileLoadOutcome& file : notLoaded) {
    if (file.kind == LoadFault::ListFull) ++full;
    else if (named == kMostFilesNamed) ++more;
    else text += (named++ ? "\n" : "") + ReasonLine(file);
  }
  if (more > 0) text += "\n" + AndMore(more);
  if (full > 0)
    text += std::string(text.empty() ? "" : "\n") + "Не вошли в список (он вмещает не более " +
            std::to_string(kMaxFileRows) + " файлов): " + std::to_string(full) + ".";
  return text;
}

std::string NotLoadedDetails(const std::vector<FileLoadOutcome>& notLoaded) {
  // Mirrors the limits of NotLoadedLines: a single file over the row limit, or a 21st file, is
  // enough to require the full list. Both must change together.
  const bool allNamed = notLoaded.size() <= kMostFilesNamed &&
                        std::none_of(notLoaded.begin(), notLoaded.end(), [](const FileLoadOutcome& file) {
                          return file.kind == LoadFault::ListFull;
                        });
  if (allNamed) return {};
  std::string details;
  for (const FileLoadOutcome& file : notLoaded) details += (details.empty() ? "" : "\n") + ReasonLine(file);
  return details;
}

LoadNotice NoticeOfLoad(const FilesLoad& load) {
  const std::vector<FileLoadOutcome>& files = load.notLoaded;
  if (files.empty()) return {};
  // Tests `given`, not the number of failures: one unreadable file out of five still gets the
  // heading with its counts.
  if (load.given == 1 && files.front().kind == LoadFault::Unreadable) return {files.front().fault, true, {}};
  std::size_t full = 0;
  for (const FileLoadOutcome& file : files) full += file.kind == LoadFault::ListFull;
  // When the row limit is the only reason, the capacity message replaces the list of files and is
  // not shown as an error.
  if (full == files.size()) return {CapacityMessage(static_cast<int>(full)), false, {}};
  const std::string head = load.given == 1 ? "Файл не загружен."
                                           : "Не загружены файлы: " + std::to_string(files.size()) +
                                                 " из " + std::to_string(load.given) + ".";
  return {head + "\n" + NotLoadedLines(files), AnyUnreadable(files), NotLoadedDetails(files)};
}

void ShowNotice(const LoadNotice& notice) {
  if (notice.text.empty()) return;
  // Details and the error flag are independent, which gives four boxes; the plain forms are used
  // when nothing lies behind the text.
  if (!notice.details.empty()) {
    if (notice.error) Dialogs().ShowDetailedError(notice.text, notice.details);
    else Dialogs().ShowDetailedMessage(notice.text, notice.details);
  } else if (notice.error) {
    Dialogs().ShowError(notice.text);
  } else {
    Dialogs().ShowMessage(notice.text);
  }
}

}  // namespace vx
