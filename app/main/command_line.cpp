/*
 * Turns a program's arguments into options, operands and at most one fault message, with the
 * caller's option table serving both the matching and the help. Parse walks the arguments once
 * from the left and returns at the first fault, leaving the operands empty. Its result points into
 * the table, so the table must outlive it. WriteAll and Refuse put text out and return an exit
 * code for the caller to pass on.
 */
#include "app/main/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace command_line {
namespace {

const char* Wanted(Takes takes) {
  switch (takes) {
    case Takes::kFolder:
      return "a folder";
    case Takes::kFile:
      return "a file";
    case Takes::kNumber:
      return "a number";
    case Takes::kNothing:
      break;
  }
  return "nothing";
}

// An argument that reads as an option rather than a value: "--", "--name",
// "-x"; "-" (standard input) and "-1" (a number) do not.
bool LooksLikeOption(const std::string& argument) {
  // The length test keeps "-" out: its argument[1] would be the terminating zero, which is no
  // digit and so would count as an option.
  return argument.size() >= 2 && argument[0] == '-' && (argument[1] < '0' || argument[1] > '9');
}

const Option* Named(const std::vector<Option>& options, const std::string& name) {
  for (const Option& option : options) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

const Option* ShortNamed(const std::vector<Option>& options, char letter) {
  for (const Option& option : options) {
    if (option.shortName != 0 && option.shortName == letter) return &option;
  }
  return nullptr;
}

std::string Label(const Option& option) {
  std::string label = option.shortName != 0 ? std::string("-") + option.shortName + ", --" : "--";
  label += option.name;
  if (option.takes != Takes::kNothing) label += std::string(" ") + option.valueName;
  return label;
}

}  // namespace

Parsed Parse(const std::vector<Option>& options, const std::vector<std::string>& arguments) {
  Parsed parsed;
  size_t next = 0;
  while (next < arguments.size()) {
    const std::string& argument = arguments[next];
    if (argument == "--") {
      ++next;
      break;
    }
    if (!LooksLikeOption(argument)) break;
    ++next;
    const bool isLong = argument[1] == '-';
    // Only the first '=' splits, so --record=a=b gives the value a=b; without one, npos makes the
    // whole argument the written name.
    const size_t equals = isLong ? argument.find('=') : std::string::npos;
    const std::string written = argument.substr(0, equals);
    // A short name must be the whole argument: -hx has three characters, so it is refused as
    // unknown.
    const Option* option = isLong                 ? Named(options, written.substr(2))
                           : argument.size() == 2 ? ShortNamed(options, argument[1])
                                                  : nullptr;
    if (!option) {
      parsed.fault = "unknown option " + argument;
      return parsed;
    }
    Given given{option, ""};
    if (option->takes == Takes::kNothing) {
      if (equals != std::string::npos) {
        parsed.fault = written + " takes no value";
        return parsed;
      }
    } else {
      const std::string needs = written + " needs " + Wanted(option->takes);
      if (equals != std::string::npos) {
        given.value = argument.substr(equals + 1);
      } else if (next == arguments.size()) {
        parsed.fault = needs;
        return parsed;
      } else if (LooksLikeOption(arguments[next])) {
        parsed.fault = needs + ", not the option " + arguments[next];
        return parsed;
      } else {
        given.value = arguments[next++];
      }
      // Both --record= and an empty next argument end up here.
      if (given.value.empty()) {
        parsed.fault = needs + ", not an empty name";
        return parsed;
      }
    }
    parsed.given.push_back(given);
  }
  // A "--" has been stepped over by now; next may equal the size, which gives no operands.
  parsed.operands.assign(arguments.begin() + static_cast<std::ptrdiff_t>(next), arguments.end());
  return parsed;
}

std::string OptionLines(const std::vector<Option>& options) {
  size_t width = 0;
  for (const Option& option : options) width = std::max(width, Label(option).size());
  std::string lines;
  for (const Option& option : options) {
    const std::string label = Label(option);
    // The width is the longest label's, so the subtraction cannot wrap: beside "--record FILE"
    // (13), "-h, --help" (10) gets 13 - 10 + 2 = 5 spaces.
    lines += "  " + label + std::string(width - label.size() + 2, ' ') + option.help + "\n";
  }
  return lines;
}

int WriteAll(std::FILE* output, const char* program, const char* what, const std::string& text) {
  // Cleared first, so that a zero after a failure means no reason was given.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), output) == text.size();
  // The flush comes first in the test so that it runs even after a short write; buffered text may
  // fail only here.
  if (std::fflush(output) == 0 && written) return 0;
  // Kept before fprintf, which may change errno itself.
  const int reason = errno;
  std::fprintf(stderr, "%s: cannot write %s: %s\n", program, what,
               reason != 0 ? std::strerror(reason) : "the output was refused");
  return 1;
}

int Refuse(const char* program, const std::string& message) {
  std::fprintf(stderr, "%s: %s (see %s --help)\n", program, message.c_str(), program);
  return 2;
}

}  // namespace command_line
