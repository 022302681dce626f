#include "platform/testing/trace_output.h"

namespace recorder {
namespace {

std::FILE* file = nullptr;
std::string* capture = nullptr;

// Lines for `file` are gathered and handed over some kilobytes at a time
// (and whenever the file changes or is asked whether it failed), not one
// library call a line.
constexpr size_t kPendingLimit = 16384;
std::string pending;

void WritePending() {
  if (file && !pending.empty()) std::fwrite(pending.data(), 1, pending.size(), file);
  pending.clear();
}

}  // namespace

void SetTraceFile(std::FILE* out) {
  WritePending();
  file = out;
}

bool TraceFileFailed() {
  WritePending();
  return file && std::ferror(file);
}

void SetTraceCapture(std::string* lines) { capture = lines; }
bool TraceEnabled() { return file || capture; }

void EmitTerminated(std::string_view line) {
  if (file) {
    pending.append(line);
    if (pending.size() >= kPendingLimit) WritePending();
  }
  if (capture) capture->append(line);
}

void Emit(std::string_view line) {
  if (file) {
    pending.append(line);
    pending.push_back('\n');
    if (pending.size() >= kPendingLimit) WritePending();
  }
  if (capture) {
    capture->append(line);
    capture->push_back('\n');
  }
}

}  // namespace recorder
