#include "platform/host/terminal_traits.h"

#include <unistd.h>

#include <string_view>

namespace okapi::platform::host {

namespace {

bool StartsWith(const char* text, std::string_view prefix) {
  return text != nullptr && std::string_view(text).substr(0, prefix.size()) == prefix;
}

bool EndsWith(const char* text, std::string_view suffix) {
  if (text == nullptr) return false;
  const std::string_view s(text);
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool IsDumb(const char* term) {
  return term != nullptr && std::string_view(term) == "dumb";
}

}  // namespace

std::optional<std::string> CheckTerminals(int in_fd, int out_fd, const EnvironmentLookup& getenv) {
  if (!isatty(in_fd)) return "standard input is not a terminal";
  if (!isatty(out_fd)) return "standard output is not a terminal";
  if (IsDumb(getenv("TERM"))) return "the terminal (TERM=dumb) cannot place the cursor";
  return std::nullopt;
}

TerminalTraits ReadTerminalTraits(const EnvironmentLookup& getenv) {
  const char* term = getenv("TERM");
  const char* no_color = getenv("NO_COLOR");
  const bool dumb = IsDumb(term);
  const bool unknown = term == nullptr || *term == '\0';
  // Terminal names ending in -m or -mono are the monochrome variants; the DEC VT terminals
  // (vt100, vt220, ...) have no colours.
  const bool vt = StartsWith(term, "vt") && term[2] >= '0' && term[2] <= '9';
  const bool no_colours = dumb || vt || EndsWith(term, "-m") || EndsWith(term, "-mono");
  TerminalTraits traits;
  traits.colour = !no_colours && (no_color == nullptr || *no_color == '\0');
  traits.mouse = !dumb && !unknown;
  // GNU screen names its sessions in STY; its TERM starts with "screen".
  traits.erase_blanks = !(StartsWith(term, "screen") && getenv("STY") != nullptr);
  return traits;
}

}  // namespace okapi::platform::host
