// Where trace lines go: a file, and a test's string, each line as it comes.
// Lines for the file are gathered some kilobytes at a time and handed to a
// thread of their own, which makes the sprite lines from the calls' words
// (the game's thread only copies them) and writes everything in order.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/recorder.h"
#include "platform/testing/trace_memo.h"

namespace recorder {

// The file lines go to (null: none); every line before has reached the old
// one first.
void SetTraceFile(std::FILE* out);
// True once a write of lines handed over so far failed (the file's error
// flag); it stays true after the file is set to null, until another is set.
// Lines still being written are not waited for: every one is once the file
// is set again.
bool TraceFileFailed();
void SetTraceCapture(std::string* lines);
bool TraceEnabled();

// A line that ends in its newline.
void EmitTerminated(std::string_view line);
// A line without its newline.
void Emit(std::string_view line);
// The line of a sprite call with these words.
void EmitSprite(const SpriteKey& key);
// The line of `word` and `count` numbers (at most kMostLineNumbers, the word
// under 256 characters).
void EmitNumbers(std::string_view word, const TraceNumber* numbers, size_t count);

}  // namespace recorder
