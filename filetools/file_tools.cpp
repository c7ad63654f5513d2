#include "filetools/file_tools.h"

#include <optional>
#include <vector>

#include "filetools/message_box.h"
#include "platform/pc_keys.h"
#include "ui/keyboard.h"

namespace okapi::filetools {

namespace {

namespace keys = platform::keys;

// Adapters whose monitor shows colour get the editor's text in light grey on blue.
bool ColourMonitor(int16_t monitor) {
  switch (monitor) {
    case probes::kCga:
    case probes::kEgaColor:
    case probes::kVgaColor:
    case probes::kMcgaColor:
    case probes::kEgaCgaMonitor:
    case probes::kUnprobedColor:
      return true;
    default:
      return false;
  }
}

}  // namespace

void FileTools::Message(std::string_view text) {
  ShowMessageBox(machine_, screen_, mouse_, console_, text);
}

void FileTools::EditStartupFile(int16_t& which) {
  if (which < 1 || which > 2) return;
  const StartupFile& names = kStartupFiles[which - 1];
  StartupText text = LoadStartupText(machine_.dos(), names.file);

  std::string key_line(kKeyLine);
  key_line.resize(kKeyLineEnd, ' ');
  screen_.PrintAt(key_line, 25, 1, kKeyLineAttr);
  console_.Locate(25, kKeyLineEnd + 1);

  editor::EditParams params;
  params.Rows = 22;
  params.Width = 78;
  params.RightMargin = 0;
  params.TabWidth = 4;
  params.TextAttr = ColourMonitor(adapter_.AdapterType()) ? 23 : 7;
  params.Framed = editor::kTrue;
  console_.Locate(1, 1);
  int16_t present = 0;
  mouse_.MouseReset(present);
  mouse_.MouseTextCursor(-2, -2);
  mouse_.MouseShow();

  int16_t action = editor::kOpen;
  editor::KeyString key;
  editor_.EditorEntry(text.lines, key, action, params);
  if (!text.error.empty()) Message(text.error);
  do {
    editor_.EditorEntry(text.lines, key, action, params);
    if (key == keys::String(keys::kAltS)) {
      const std::string failure = SaveStartupFile(machine_, files_, names, text, params.LastLine);
      if (!failure.empty()) Message(failure);
    } else if (key.empty() && !editor_.State().grab.DragActive) {
      // No key and no mouse button held: the editor has nothing to do until input comes. A held
      // button's grab repeats on the timer ticks, so the editor is polled on without a wait.
      ui::WaitForInput(machine_);
    }
  } while (key != keys::String(keys::kEscape));

  action = editor::kClose;
  editor_.EditorEntry(text.lines, key, action, params);
  mouse_.MouseHide();
}

namespace {

// A file written beside its target that takes the target's place once complete.
struct WorkFile {
  uint16_t handle = 0;
  std::string name;
  bool placed = false;  // renamed over its target
};

}  // namespace

std::string SaveStartupFile(platform::Machine& machine, FileRoutines& files,
                            const StartupFile& names, const StartupText& text, int last_line) {
  // A file that was not read whole is never written over with the part that was.
  if (!text.error.empty()) return text.error;
  platform::Dos& dos = machine.dos();
  std::optional<uint16_t> original;
  const platform::TextFileResult opened = dos.TextOpenRead(names.file);
  if (opened.error.empty()) {
    original = opened.handle;
  } else if (opened.error != platform::dos::kTextFileNotFound) {
    return opened.error;
  }

  // Nothing takes a name until everything is written and on the disk: the backup's new file (the
  // old text) first, then the new text's, so a failure or a kill before the renames leaves the
  // file and the old backup as they were, and after them both whole.
  std::vector<WorkFile> work;
  const auto start = [&](const char* target, bool any_entry) -> std::string {
    const platform::TextFileResult made = dos.TextOpenWorkFile(target, original, any_entry);
    if (!made.error.empty()) return made.error;
    dos.RemoveOnExit(made.name, true);
    work.push_back({made.handle, made.name});
    return {};
  };
  std::string error;
  if (original) {
    error = start(names.backup, true);
    if (error.empty()) error = dos.TextCopy(*original, work.back().handle);
    if (error.empty()) error = dos.TextCommit(work.back().handle);
  }
  if (error.empty()) error = start(names.file, false);
  if (error.empty()) {
    error = dos.TextWrite(work.back().handle, SavedText(text.lines, SaveEnd(text, last_line)));
  }
  if (error.empty()) error = dos.TextCommit(work.back().handle);
  if (error.empty() && original) {
    error = dos.TextReplace(work.front().name, names.backup, true);
    work.front().placed = error.empty();
  }
  if (error.empty()) {
    error = dos.TextReplace(work.back().name, names.file, false);
    work.back().placed = error.empty();
  }
  if (error.empty()) error = dos.TextCommitFolder(kFolder);

  // The working files are held until here; one that did not take its place goes.
  for (const WorkFile& file : work) {
    if (!file.placed) files.DeleteFile(file.name);
    dos.TextClose(file.handle);
    dos.RemoveOnExit(file.name, false);
  }
  if (original) dos.TextClose(*original);
  return error;
}

void FileTools::ViewEnvironment() {
  platform::Dos& dos = machine_.dos();
  // An entry of the listing's name that is already there, of any kind, is left alone: the
  // listing then goes to a new file of a name nobody has.
  std::string name(kListingName);
  if (files_.EntryExists(name)) {
    const platform::TextFileResult temporary = dos.TextOpenTemporary(kFolder);
    if (!temporary.error.empty()) {
      Message(temporary.error);
      return;
    }
    dos.TextClose(temporary.handle);
    files_.DeleteFile(temporary.name);
    name = temporary.name;
  }
  // The command processor makes the listing as a new file and marks it to go on every way out;
  // when it fails it leaves nothing.
  const std::string program = dos.GetEnvironment("COMSPEC").value_or(std::string(kDefaultComspec));
  const platform::DosExecRegs run = dos.Exec(program, "/C SET >" + name);
  if (!run.console.empty()) {
    std::string said = run.console;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    Message(said);
    return;
  }
  if (run.carry) return;
  view_.ShowComspecFile(name);
  files_.DeleteFile(name);
  dos.RemoveOnExit(name, false);
}

}  // namespace okapi::filetools
