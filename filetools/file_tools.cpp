#include "filetools/file_tools.h"

#include "filetools/message_box.h"
#include "ui/keyboard.h"

namespace okapi::filetools {

namespace {

const editor::KeyString kAltS{'\0', '\x1f'};
const editor::KeyString kEscape{'\x1b'};

// Adapters whose monitor shows colour get the editor's text in light grey on blue.
bool ColourMonitor(int16_t monitor) {
  switch (monitor) {
    case 3:
    case 5:
    case 7:
    case 9:
    case 10:
    case 12:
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
    if (key == kAltS) {
      const std::string failure = SaveStartupFile(machine_, files_, names, text, params.LastLine);
      if (!failure.empty()) Message(failure);
    } else if (key.empty() && !editor_.State().grab.DragActive) {
      // No key and no mouse button held: the editor has nothing to do until input comes. A held
      // button's grab repeats on the timer ticks, so the editor is polled on without a wait.
      ui::WaitForInput(machine_);
    }
  } while (key != kEscape);

  action = editor::kClose;
  editor_.EditorEntry(text.lines, key, action, params);
  mouse_.MouseHide();
}

std::string SaveStartupFile(platform::Machine& machine, FileRoutines& files,
                            const StartupFile& names, const StartupText& text, int last_line) {
  // A file that was not read whole is never written over with the part that was.
  if (!text.error.empty()) return text.error;
  platform::Dos& dos = machine.dos();
  if (files.FileExists(names.file)) {
    std::string buffer(kSaveBufferBytes, ' ');
    int16_t progress = 0;
    const uint16_t failure = files.CopyFile(names.file, names.backup, buffer, progress);
    if (failure != 0) return std::string(RuntimeMessage(failure));
  }
  const std::string data = SavedText(text.lines, SaveEnd(text, last_line));
  const platform::TextFileResult temporary = dos.TextOpenTemporary(kFolder);
  if (!temporary.error.empty()) return temporary.error;
  // A save that a signal cuts short leaves the start-up file whole and no half-written copy.
  dos.RemoveOnExit(temporary.name, true);
  std::string error = dos.TextWrite(temporary.handle, data);
  if (error.empty()) error = dos.TextCommit(temporary.handle);
  const std::string closed = dos.TextClose(temporary.handle);
  if (error.empty()) error = closed;
  if (error.empty()) error = dos.TextReplace(temporary.name, names.file);
  if (!error.empty()) files.DeleteFile(temporary.name);
  dos.RemoveOnExit(temporary.name, false);
  return error;
}

void FileTools::ViewEnvironment() {
  platform::Dos& dos = machine_.dos();
  // A file of the listing's name that is already there is left alone: the listing then goes to a
  // new file of a name nobody has.
  std::string name(kListingName);
  bool made = false;
  if (files_.FileExists(name)) {
    const platform::TextFileResult temporary = dos.TextOpenTemporary(kFolder);
    if (!temporary.error.empty()) {
      Message(temporary.error);
      return;
    }
    dos.TextClose(temporary.handle);
    name = temporary.name;
    made = true;
    dos.RemoveOnExit(name, true);
  }
  const std::string program = dos.GetEnvironment("COMSPEC").value_or(std::string(kDefaultComspec));
  const platform::DosExecRegs run = dos.Exec(program, "/C SET >" + name);
  if (!made && !run.carry && run.console.empty()) {
    made = true;
    // The listing shows the environment: it goes on every way out, a signal included.
    dos.RemoveOnExit(name, true);
  }
  if (!run.console.empty()) {
    std::string said = run.console;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    Message(said);
  } else {
    view_.ShowComspecFile(name);
  }
  if (made) {
    files_.DeleteFile(name);
    dos.RemoveOnExit(name, false);
  }
}

}  // namespace okapi::filetools
