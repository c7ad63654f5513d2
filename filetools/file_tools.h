// FILETOOLS: editing the DOS start-up files of drive C: in the full-screen editor, and the
// environment listing that the command processor writes and the viewer shows.
//
// Editing never stops the program: a missing file opens an empty text, and any failure to read or
// write shows the run-time's message in a box over the editor while the text stays as it is.
// Saving writes the backup (the old text) and the new text to working files beside the file,
// each with the file's owner, group and mode and flushed to the disk; only then does the backup
// take the .BAK's place and the new text the file's, and the folder is flushed.
#pragma once

#include <cstdint>
#include <string>

#include "editor/text_edit.h"
#include "filetools/file_copy.h"
#include "filetools/file_view.h"
#include "filetools/startup_text.h"
#include "platform/machine.h"
#include "probes/display_adapter.h"
#include "probes/dos_guard.h"
#include "ui/console.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace okapi::filetools {

struct StartupFile {
  const char* file;
  const char* backup;
};
constexpr StartupFile kStartupFiles[] = {{"C:\\AUTOEXEC.BAT", "C:\\AUTOEXEC.BAK"},
                                         {"C:\\CONFIG.SYS", "C:\\CONFIG.BAK"}};

constexpr std::string_view kKeyLine = " ESC - Quit    F1 - Help    ALT+S - Save";
constexpr int kKeyLineEnd = 69;  // the key line's colour runs to this column
constexpr int16_t kKeyLineAttr = 15;
constexpr size_t kSaveBufferBytes = 4096;
constexpr std::string_view kListingName = "COMSPEC.DOC";
constexpr std::string_view kDefaultComspec = "\\COMMAND.COM";
constexpr std::string_view kFolder = "C:\\";

// Saves the text as the start-up file, with a backup of the old text when the file is there.
// Returns the run-time's message of what failed, empty when saved; a failure before the renames
// leaves the file and the old backup as they were.
std::string SaveStartupFile(platform::Machine& machine, FileRoutines& files,
                            const StartupFile& names, const StartupText& text, int last_line);

class FileTools {
 public:
  FileTools(platform::Machine& machine, probes::DisplayAdapter& adapter, ui::Screen& screen,
            ui::Mouse& mouse, ui::Console& console, probes::DosGuard& guard)
      : machine_(machine),
        adapter_(adapter),
        screen_(screen),
        mouse_(mouse),
        console_(console),
        files_(machine, guard),
        view_(machine, screen, mouse, console, files_, guard),
        editor_(machine, adapter, screen, mouse, console) {}

  // Edits AUTOEXEC.BAT (1) or CONFIG.SYS (2) until Escape; Alt+S saves.
  void EditStartupFile(int16_t& which);
  // Lists the environment through the command processor and shows it until Escape.
  void ViewEnvironment();

 private:
  void Message(std::string_view text);

  platform::Machine& machine_;
  probes::DisplayAdapter& adapter_;
  ui::Screen& screen_;
  ui::Mouse& mouse_;
  ui::Console& console_;
  FileRoutines files_;
  FileView view_;
  editor::TextEdit editor_;
};

}  // namespace okapi::filetools
