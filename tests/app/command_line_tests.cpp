// The command lines' reader: accepted lines with what they give, refused
// lines with their fault, and the help's option lines.
#include "app/main/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using command_line::Takes;

// clang-format off
const std::vector<command_line::Option> kOptions = {
    {"data", 0, Takes::kFolder, "DIR", "Read from DIR."},
    {"zoom", 0, Takes::kNumber, "N", "Zoom N times."},
    {"record", 0, Takes::kFile, "FILE", "Record into FILE."},
    {"help", 'h', Takes::kNothing, "", "Help."},
    {"version", 0, Takes::kNothing, "", "Version."},
};
// clang-format on

struct LineCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  // The words after the program's name, which is not among them.
  std::vector<std::string> arguments;
  std::string given;  // "name=value" of each option given, space-separated
  std::vector<std::string> operands;
  std::string fault;  // empty when the line is accepted
};

// clang-format off
const LineCase kLineCases[] = {
    {"Nothing", {}, "", {}, ""},
    {"ValueAsNextArgument", {"--data", "dir"}, "data=dir", {}, ""},
    {"ValueAfterEquals", {"--data=dir"}, "data=dir", {}, ""},
    {"ValueThatLooksLikeAnOptionAfterEquals", {"--record=--help"}, "record=--help", {}, ""},
    {"ValueOfADash", {"--record", "-"}, "record=-", {}, ""},
    {"NegativeNumberIsAValue", {"--zoom", "-1"}, "zoom=-1", {}, ""},
    {"ShortName", {"-h"}, "help=", {}, ""},
    {"OptionsInOrder", {"--zoom", "2", "--help", "--data", "d"}, "zoom=2 help= data=d", {}, ""},
    {"OperandsAfterTheOptions", {"--zoom", "2", "script", "--help"}, "zoom=2", {"script", "--help"}, ""},
    {"DashIsAnOperand", {"-", "x"}, "", {"-", "x"}, ""},
    {"DoubleDashEndsTheOptions", {"--", "--help"}, "", {"--help"}, ""},
    {"UnknownLongOption", {"--frobnicate"}, "", {}, "unknown option --frobnicate"},
    {"PrefixIsNoName", {"--hel"}, "", {}, "unknown option --hel"},
    {"PrefixWithAValue", {"--dat=dir"}, "", {}, "unknown option --dat=dir"},
    {"LongerIsNoName", {"--helpful"}, "", {}, "unknown option --helpful"},
    {"UnknownShortOption", {"-x"}, "", {}, "unknown option -x"},
    {"ShortNamesDoNotCombine", {"-hh"}, "", {}, "unknown option -hh"},
    {"SingleDashLongName", {"-help"}, "", {}, "unknown option -help"},
    {"MissingFolder", {"--data"}, "", {}, "--data needs a folder"},
    {"MissingFile", {"--record"}, "", {}, "--record needs a file"},
    {"MissingNumber", {"--zoom"}, "", {}, "--zoom needs a number"},
    {"OptionAsTheValue", {"--record", "--help"}, "", {}, "--record needs a file, not the option --help"},
    {"ShortOptionAsTheValue", {"--data", "-h"}, "", {}, "--data needs a folder, not the option -h"},
    {"DoubleDashAsTheValue", {"--data", "--"}, "", {}, "--data needs a folder, not the option --"},
    {"EmptyValue", {"--data", ""}, "", {}, "--data needs a folder, not an empty name"},
    {"EmptyValueAfterEquals", {"--record="}, "", {}, "--record needs a file, not an empty name"},
    {"ValueForAFlag", {"--help=yes"}, "", {}, "--help takes no value"},
    {"OptionsBeforeAFaultAreKept", {"--help", "--frobnicate"}, "help=", {}, "unknown option --frobnicate"},
};
// clang-format on

class CommandLineParse : public testing::TestWithParam<LineCase> {};

// Flattens the parsed options into one string, in the order given, so that a single comparison
// covers names, values and order. An option without a value ends in a bare "=", as in "zoom=2
// help= data=d".
TEST_P(CommandLineParse, GivesTheOptionsOrTheFault) {
  const LineCase& c = GetParam();
  const command_line::Parsed parsed = command_line::Parse(kOptions, c.arguments);
  std::string given;
  for (const command_line::Given& option : parsed.given) {
    given += (given.empty() ? "" : " ") + std::string(option.option->name) + "=" + option.value;
  }
  // Options and operands are compared for refused lines too: "--help --frobnicate" must report the
  // fault and still give "help=".
  EXPECT_EQ(given, c.given);
  EXPECT_EQ(parsed.operands, c.operands);
  EXPECT_EQ(parsed.fault, c.fault);
}

// Names each test after its case instead of its index, so a failure points to the line in the
// table.
INSTANTIATE_TEST_SUITE_P(Lines, CommandLineParse, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// The longest entry, "--record FILE", sets the column: two spaces, its 13 characters and two more
// spaces put every description at offset 17. An option with a short name lists that first, and its
// width counts as well.
TEST(CommandLineHelp, OptionLinesShareOneColumn) {
  EXPECT_EQ(command_line::OptionLines(kOptions),
            "  --data DIR     Read from DIR.\n"
            "  --zoom N       Zoom N times.\n"
            "  --record FILE  Record into FILE.\n"
            "  -h, --help     Help.\n"
            "  --version      Version.\n");
}

// On Linux, /dev/full opens normally but refuses writes with ENOSPC. A text this short can wait in
// the stream's buffer, so the failure may appear only at a flush, and WriteAll has to notice it
// there as well.
TEST(CommandLineWrite, AFullOutputIsAFailure) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  // Capturing starts after the assertion, which leaves the test at once on failure and would
  // otherwise leave stderr captured.
  testing::internal::CaptureStderr();
  const int status = command_line::WriteAll(full, "zorbena", "the help", "Usage: zorbena\n");
  // Fetching the text also ends the capture. The wording after the last colon is the system's own
  // message for ENOSPC, so this comparison depends on the C library and its locale.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zorbena: cannot write the help: No space left on device\n");
  EXPECT_EQ(status, 1);
  std::fclose(full);
}

}  // namespace
