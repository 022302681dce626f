// The command lines of zorbena and zorbena-replay: one table of options per
// program, read the same way for both, and the option lines of --help made
// from that table.
//
// An option is named exactly: `--name`, `--name=VALUE` or `--name VALUE`,
// and a short name (`-h`) only alone. A value given as the next argument
// may not look like an option (`--record --play` is a forgotten file name,
// not a file named --play; `--record=--play` or `./--play` name one), and
// no value may be empty. Options end at `--` or at the first other argument
// (`-` counts as one, standard input); what follows are operands.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace command_line {

// What an option takes; its name says what a message calls a missing one.
enum class Takes { kNothing, kFolder, kFile, kNumber };

struct Option {
  const char* name;  // the long name, without "--"
  char shortName;    // a letter, or 0 for none
  Takes takes;
  const char* valueName;  // in the help: DIR, FILE, N
  const char* help;       // the help's line for it
};

struct Given {
  const Option* option;
  std::string value;  // empty for an option that takes nothing
};

struct Parsed {
  std::vector<Given> given;           // the options in their order
  std::vector<std::string> operands;  // the arguments after the options
  // The first fault of the line; `given` then holds the options before it,
  // which a program acts on in order (a --help before a fault still helps).
  std::string fault;
};

Parsed Parse(const std::vector<Option>& options, const std::vector<std::string>& arguments);

// The options' lines of a --help: "  -h, --help   Show ...", the help texts
// in one column.
std::string OptionLines(const std::vector<Option>& options);

// Writes `text` to `output` and flushes it. A failed write (a full disk,
// a closed descriptor) is told on standard error as "PROGRAM: cannot write
// WHAT: reason"; its exit code is 1, and 0 when all was written.
int WriteAll(std::FILE* output, const char* program, const char* what, const std::string& text);

// A command line refused: "PROGRAM: MESSAGE (see PROGRAM --help)" on
// standard error; the exit code is 2.
int Refuse(const char* program, const std::string& message);

}  // namespace command_line
