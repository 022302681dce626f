// Where trace lines go: a file, handed the lines some kilobytes at a time,
// and a test's string, each line as it comes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace recorder {

// The file lines go to (null: none); what is pending reaches the old one first.
void SetTraceFile(std::FILE* out);
// Hands what is pending to the file; true once a write to it failed (its
// error flag).
bool TraceFileFailed();
void SetTraceCapture(std::string* lines);
bool TraceEnabled();

// A line that ends in its newline.
void EmitTerminated(std::string_view line);
// A line without its newline.
void Emit(std::string_view line);

}  // namespace recorder
