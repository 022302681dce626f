#include "platform/testing/trace_output.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/testing/float_text.h"

namespace recorder {
namespace {

// What the game's thread hands over: records of a tag byte each, then a
// sprite call's words; a line's length and bytes; or a numbers line's word
// (its length in a byte, then its bytes), the count of numbers in a byte, a
// mask of those that are floats and their bits.
enum Tag : char { kLineTag, kSpriteTag, kNumbersTag };

// The numbers line of `word` and `count` numbers, the floats those of
// `floatMask`, with its newline, at `out`; returns its end.
char* WriteNumbersLine(char* out, std::string_view word, size_t count, uint32_t floatMask, const uint32_t* bits) {
  out = std::copy(word.begin(), word.end(), out);
  for (size_t k = 0; k < count; ++k) {
    *out++ = ' ';
    if (floatMask >> k & 1) {
      float value;
      std::memcpy(&value, &bits[k], sizeof value);
      out = WriteFloat(out, out + 16, value);
    } else {
      out = std::to_chars(out, out + 11, static_cast<int32_t>(bits[k])).ptr;
    }
  }
  *out++ = '\n';
  return out;
}

// The longest numbers line: the word, then a space and 16 characters a number.
constexpr size_t kNumbersLineSpace = 256 + kMostLineNumbers * 17 + 1;

// Records are handed over this many bytes at a time, and at most this many
// batches wait: the game then waits for the writer to catch up.
constexpr size_t kBatchBytes = 65536;
constexpr size_t kBatchesAhead = 8;
constexpr size_t kSpriteRecordBytes = 1 + sizeof(SpriteKey::words);

// `used` bytes of records; `bytes` has room for a sprite's past kBatchBytes,
// so that a sprite's record is copied without a test of its size.
struct Batch {
  std::vector<char> bytes = std::vector<char>(kBatchBytes + kSpriteRecordBytes);
  size_t used = 0;
};

// The thread that turns batches into lines and writes them to the file, in
// the order they were handed over.
class TraceWriter {
 public:
  ~TraceWriter() { Stop(); }

  // Every record handed over before is written when it returns.
  void SetFile(std::FILE* file) {
    Finish();
    std::unique_lock<std::mutex> lock(mutex_);
    file_ = file;
    if (file) failed_ = false;
    if (file && !thread_.joinable()) {
      stopping_ = false;
      thread_ = std::thread([this] { Work(); });
    }
  }

  bool Failed() {
    std::unique_lock<std::mutex> lock(mutex_);
    return failed_;
  }

  // Where the game's thread writes a record of `size` bytes.
  char* Room(size_t size) {
    if (batch_.used + size > batch_.bytes.size()) batch_.bytes.resize(batch_.used + size);
    char* room = batch_.bytes.data() + batch_.used;
    batch_.used += size;
    return room;
  }

  // A sprite's record, which always has room: the batch is handed over
  // once it holds kBatchBytes.
  char* SpriteRoom() {
    char* room = batch_.bytes.data() + batch_.used;
    batch_.used += kSpriteRecordBytes;
    return room;
  }

  void HandOverWhenFull() {
    if (batch_.used >= kBatchBytes) HandOver();
  }

  void HandOver() {
    if (batch_.used == 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    written_.wait(lock, [this] { return waiting_.size() < kBatchesAhead; });
    waiting_.push_back(std::move(batch_));
    if (spare_.empty()) {
      batch_ = Batch();
    } else {
      batch_ = std::move(spare_.back());
      spare_.pop_back();
    }
    if (idle_) handed_.notify_one();
  }

 private:
  void Finish() {
    HandOver();
    std::unique_lock<std::mutex> lock(mutex_);
    written_.wait(lock, [this] { return waiting_.empty() && !busy_; });
  }

  void Stop() {
    Finish();
    {
      std::unique_lock<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    handed_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      idle_ = true;
      handed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      idle_ = false;
      if (waiting_.empty()) return;
      Batch records = std::move(waiting_.front());
      waiting_.pop_front();
      busy_ = true;
      std::FILE* file = file_;
      lock.unlock();
      Lines(records);
      bool failed = file && std::fwrite(text_.data(), 1, text_.size(), file) != text_.size();
      failed = failed || (file && std::ferror(file));
      records.used = 0;
      lock.lock();
      busy_ = false;
      failed_ = failed_ || failed;
      spare_.push_back(std::move(records));
      written_.notify_all();
    }
  }

  // The lines of a batch's records, in text_.
  void Lines(const Batch& records) {
    text_.clear();
    const char* bytes = records.bytes.data();
    for (size_t at = 0; at < records.used;) {
      char tag = bytes[at++];
      if (tag == kNumbersTag) {
        std::string_view word(bytes + at + 1, static_cast<uint8_t>(bytes[at]));
        at += 1 + word.size();
        size_t count = static_cast<uint8_t>(bytes[at++]);
        uint32_t floatMask, bits[kMostLineNumbers];
        std::memcpy(&floatMask, bytes + at, sizeof floatMask);
        std::memcpy(bits, bytes + at + sizeof floatMask, count * sizeof bits[0]);
        at += sizeof floatMask + count * sizeof bits[0];
        char line[kNumbersLineSpace];
        text_.append(line, WriteNumbersLine(line, word, count, floatMask, bits));
      } else if (tag == kSpriteTag) {
        SpriteKey key;
        std::memcpy(key.words, bytes + at, sizeof key.words);
        at += sizeof key.words;
        text_.append(SpriteLineText(memo_, key, space_));
      } else {
        uint32_t length;
        std::memcpy(&length, bytes + at, sizeof length);
        at += sizeof length;
        text_.append(bytes + at, length);
        at += length;
      }
    }
  }

  Batch batch_;  // the game's thread's, being filled

  std::mutex mutex_;
  std::condition_variable handed_;   // a batch waits, or the thread is to stop
  std::condition_variable written_;  // a batch was written
  std::deque<Batch> waiting_;        // handed over, not yet taken
  std::vector<Batch> spare_;         // written, to be filled again
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  bool idle_ = false;  // the thread waits for a batch
  bool busy_ = false;  // the thread writes a batch
  bool stopping_ = false;
  std::thread thread_;

  // The thread's own.
  SpriteMemo memo_;
  SpriteLineSpace space_;
  std::string text_;
};

// Made on first use; at the program's exit it writes what was handed over.
TraceWriter& Writer() {
  static TraceWriter writer;
  return writer;
}

std::FILE* file = nullptr;
std::string* capture = nullptr;
// The capture's lines are made on the calling thread, with a memo of its own.
SpriteMemo captureMemo;

void RecordLine(std::string_view line, bool newline) {
  TraceWriter& writer = Writer();
  uint32_t length = static_cast<uint32_t>(line.size() + (newline ? 1 : 0));
  char* room = writer.Room(1 + sizeof length + length);
  *room++ = kLineTag;
  std::memcpy(room, &length, sizeof length);
  room += sizeof length;
  line.copy(room, line.size());
  if (newline) room[line.size()] = '\n';
  writer.HandOverWhenFull();
}

}  // namespace

void SetTraceFile(std::FILE* out) {
  file = out;
  Writer().SetFile(out);
}

bool TraceFileFailed() { return Writer().Failed(); }

void SetTraceCapture(std::string* lines) { capture = lines; }
bool TraceEnabled() { return file || capture; }

void EmitTerminated(std::string_view line) {
  if (file) RecordLine(line, false);
  if (capture) capture->append(line);
}

void Emit(std::string_view line) {
  if (file) RecordLine(line, true);
  if (capture) {
    capture->append(line);
    capture->push_back('\n');
  }
}

void EmitNumbers(std::string_view word, const TraceNumber* numbers, size_t count) {
  uint32_t floatMask = 0, bits[kMostLineNumbers];
  for (size_t k = 0; k < count; ++k) {
    floatMask |= static_cast<uint32_t>(numbers[k].isFloat) << k;
    bits[k] = numbers[k].bits;
  }
  if (file) {
    TraceWriter& writer = Writer();
    char* room = writer.Room(1 + 1 + word.size() + 1 + sizeof floatMask + count * sizeof bits[0]);
    *room++ = kNumbersTag;
    *room++ = static_cast<char>(word.size());
    room = std::copy(word.begin(), word.end(), room);
    *room++ = static_cast<char>(count);
    std::memcpy(room, &floatMask, sizeof floatMask);
    std::memcpy(room + sizeof floatMask, bits, count * sizeof bits[0]);
    writer.HandOverWhenFull();
  }
  if (capture) {
    char line[kNumbersLineSpace];
    capture->append(line, WriteNumbersLine(line, word, count, floatMask, bits));
  }
}

void EmitSprite(const SpriteKey& key) {
  if (file) {
    TraceWriter& writer = Writer();
    char* room = writer.SpriteRoom();
    *room = kSpriteTag;
    std::memcpy(room + 1, key.words, sizeof key.words);
    writer.HandOverWhenFull();
  }
  if (capture) {
    SpriteLineSpace space;
    capture->append(SpriteLineText(captureMemo, key, space));
  }
}

}  // namespace recorder
