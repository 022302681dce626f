// The frame trace's lines as docs/replay-format.md fixes them: floats as
// C's "%.9g" of the 32-bit value, whatever way the recorder works them out
// (as integers, in exact integer arithmetic, through the library), and the
// sprite and text lines the same whether made afresh or copied from a line
// made before.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/recorder.h"

namespace {

std::string Printf(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

float FromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void ExpectPrintfText(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  ASSERT_EQ(recorder::FormatFloat(value), Printf(value)) << "bits " << std::hex << bits;
}

TEST(TraceFloats, AreNineSignificantDigitsAsPrintfWritesThem) {
  // clang-format off
  const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.1f, -0.2f, 1.05f, 1.7947108f, 1.61523974f,
                           0.01746f, 3.14159265f, 1e-4f, 9.99999975e-05f, 1e-5f, 123456.789f, 99999.9999f,
                           999999.94f, 1e8f, 123456792.0f, 999999999.0f, 1e9f, 3e9f, -2147483648.0f, 1e38f,
                           FLT_MAX, -FLT_MAX, FLT_MIN, std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(), 8.47032947e-22f, 8.47032893e-22f};
  // clang-format on
  for (float value : special) ExpectPrintfText(value);
}

// 9 significant digits fall exactly halfway only at eighths from 10^6 and
// sixteenths from 2^19 to 10^6: printf rounds those to even.
TEST(TraceFloats, HalfwayDigitsRoundToEven) {
  for (int k = 0; k < 4000; ++k) {
    ExpectPrintfText(static_cast<float>((2 * (4000000 + 997 * k) + 1) / 8.0));
    ExpectPrintfText(static_cast<float>((2 * (4194304 + 499 * k) + 1) / 16.0));
  }
}

TEST(TraceFloats, NeighboursOfPowersOfTenAndOfTheLimits) {
  for (int exponent = -45; exponent <= 38; ++exponent) {
    float power = static_cast<float>(std::pow(10.0, exponent));
    float value = power;
    for (int step = 0; step < 40; ++step) value = std::nextafter(value, 0.0f);
    for (int step = 0; step < 80; ++step, value = std::nextafter(value, FLT_MAX)) {
      ExpectPrintfText(value);
      ExpectPrintfText(-value);
    }
  }
  // Around the smallest value worked out in integers (2^-70) and 2^-76.
  for (uint32_t bits : {0x1C800000u, 0x19800000u, 0x00000001u, 0x00800000u, 0x7F7FFFFFu}) {
    for (uint32_t near = bits - 300; near != bits + 300; ++near) ExpectPrintfText(FromBits(near));
  }
}

TEST(TraceFloats, RandomBitsAndGameSizedValues) {
  std::mt19937 random(9);
  for (int k = 0; k < 200000; ++k) ExpectPrintfText(FromBits(static_cast<uint32_t>(random())));
  std::uniform_real_distribution<float> sized(-2000.0f, 2000.0f);
  for (int k = 0; k < 200000; ++k) ExpectPrintfText(sized(random));
}

// The lines a call should make, from the format's own definition.
std::string ExpectedSprite(const std::vector<float>& floats, int32_t slot, uint32_t colour,
                           const std::vector<int32_t>& source) {
  std::string line = "sprite";
  // Appended piece by piece: GCC 12 at -O3 takes `" " + text` for an
  // overlapping copy (-Wrestrict) that it is not.
  for (float value : floats) line.append(" ").append(Printf(value));
  char text[32];
  std::snprintf(text, sizeof text, " %d %08x", slot, colour);
  line += text;
  for (int32_t value : source) line.append(" ").append(std::to_string(value));
  return line + "\n";
}

class TraceLines : public testing::Test {
 protected:
  void SetUp() override { recorder::SetCapture(&lines_); }
  void TearDown() override { recorder::SetCapture(nullptr); }
  std::string Take() {
    std::string taken;
    taken.swap(lines_);
    return taken;
  }

 private:
  std::string lines_;
};

// Calls drawn from a pool, so that the same arguments come again and again
// between others, many more than any memo of lines holds: families of calls
// alike but for one argument (a float by one bit or its sign, an integer by
// one), so that calls differing in a single argument meet in any memo.
// Every line must be the one its arguments make.
TEST_F(TraceLines, SpriteLinesAreTheirArgumentsWhetherNewOrRepeated) {
  std::mt19937 random(4);
  std::uniform_real_distribution<float> position(-400.0f, 400.0f);
  struct Call {
    std::vector<float> floats;
    int32_t slot;
    uint32_t colour;
    std::vector<int32_t> source;
  };
  std::vector<Call> pool;
  for (int base = 0; base < 40; ++base) {
    Call call{{position(random), position(random), 1.0f, base % 3 ? 1.0f : 1.05f, 15.0f, 7.5f, position(random) / 100},
              static_cast<int32_t>(random() % 3),
              static_cast<uint32_t>(random()),
              {static_cast<int32_t>(random() % 256), 1, 30, 30}};
    for (int field = 0; field < 13; ++field) {
      Call variant = call;
      for (int step = 0; step < 20; ++step) {
        if (field < 7) {
          float& value = variant.floats[field];
          value = step % 4 == 3 ? -value : std::nextafter(value, FLT_MAX);
        } else if (field == 7) {
          ++variant.slot;
        } else if (field == 8) {
          ++variant.colour;
        } else {
          ++variant.source[field - 9];
        }
        pool.push_back(variant);
      }
    }
  }
  for (int k = 0; k < 40000; ++k) {
    const Call& call = pool[random() % pool.size()];
    const std::vector<float>& f = call.floats;
    recorder::Sprite(f[0], f[1], f[2], f[3], f[4], f[5], f[6], call.slot, call.colour, call.source[0], call.source[1],
                     call.source[2], call.source[3]);
    ASSERT_EQ(Take(), ExpectedSprite(call.floats, call.slot, call.colour, call.source)) << "call " << k;
  }
}

TEST_F(TraceLines, ZeroAndMinusZeroMakeDifferentLines) {
  recorder::Sprite(0.0f, 0, 1, 1, 0, 0, 0, 0, 0xFFFFFFFFu, 1, 129, 1, 1);
  recorder::Sprite(-0.0f, 0, 1, 1, 0, 0, 0, 0, 0xFFFFFFFFu, 1, 129, 1, 1);
  recorder::Sprite(0.0f, 0, 1, 1, 0, 0, 0, 0, 0xFFFFFFFFu, 1, 129, 1, 1);
  EXPECT_EQ(Take(),
            "sprite 0 0 1 1 0 0 0 0 ffffffff 1 129 1 1\nsprite -0 0 1 1 0 0 0 0 ffffffff 1 129 1 1\n"
            "sprite 0 0 1 1 0 0 0 0 ffffffff 1 129 1 1\n");
}

TEST_F(TraceLines, TextLinesAreTheirArgumentsWhetherNewOrRepeated) {
  struct Call {
    int32_t x, y;
    uint32_t colour;
    int32_t font;
    const char* text;
    const char* line;
  };
  const Call calls[] = {
      {8, 8, 0xFFFFFFFFu, 1, "abc", "text 8 8 ffffffff 1 \"abc\"\n"},
      {8, 8, 0xFFFFFFFFu, 1, "abd", "text 8 8 ffffffff 1 \"abd\"\n"},
      {8, 8, 0x64000000u, 1, "abc", "text 8 8 64000000 1 \"abc\"\n"},
      {9, 8, 0xFFFFFFFFu, 1, "abc", "text 9 8 ffffffff 1 \"abc\"\n"},
      {8, -9, 0xFFFFFFFFu, 0, "abc", "text 8 -9 ffffffff 0 \"abc\"\n"},
      {8, 8, 0xFFFFFFFFu, 1, "a\"b\\c\nd", "text 8 8 ffffffff 1 \"a\\\"b\\\\c\\nd\"\n"},
      {8, 8, 0xFFFFFFFFu, 1, "", "text 8 8 ffffffff 1 \"\"\n"},
      {8, 8, 0xFFFFFFFFu, 1, nullptr, "text 8 8 ffffffff 1 \"\"\n"},
  };
  for (int round = 0; round < 3; ++round) {
    for (const Call& call : calls) {
      recorder::Text(call.x, call.y, call.colour, call.font, call.text);
      ASSERT_EQ(Take(), call.line) << "round " << round;
    }
    // Many other texts between the rounds.
    for (int k = 0; k < 500; ++k) {
      std::string text = "line " + std::to_string(k);
      recorder::Text(k, k, 0, 0, text.c_str());
      ASSERT_EQ(Take(), "text " + std::to_string(k) + " " + std::to_string(k) + " 00000000 0 \"" + text + "\"\n");
    }
  }
}

// A numbers line prints its ints as %d and its floats as the sprite lines do.
TEST_F(TraceLines, NumbersLinesPrintIntsAndFloatsInOrder) {
  using recorder::FloatNumber;
  using recorder::IntNumber;
  const recorder::TraceNumber numbers[] = {IntNumber(0),
                                           IntNumber(-2147483647 - 1),
                                           FloatNumber(-0.0f),
                                           FloatNumber(1e-40f),
                                           FloatNumber(123456.789f),
                                           IntNumber(2147483647),
                                           FloatNumber(std::numeric_limits<float>::infinity())};
  recorder::NumbersLine("object", numbers);
  EXPECT_EQ(Take(), "object 0 -2147483648 " + Printf(-0.0f) + " " + Printf(1e-40f) + " " + Printf(123456.789f) +
                        " 2147483647 " + Printf(std::numeric_limits<float>::infinity()) + "\n");
  std::vector<recorder::TraceNumber> many;
  std::string expected = "w";
  for (int k = 0; k < static_cast<int>(recorder::kMostLineNumbers); ++k) {
    many.push_back(k % 2 ? FloatNumber(FLT_MAX) : IntNumber(-k));
    expected += " " + (k % 2 ? Printf(FLT_MAX) : std::to_string(-k));
  }
  recorder::NumbersLine("w", many.data(), many.size());
  EXPECT_EQ(Take(), expected + "\n");
}

// Lines reach a file output some kilobytes at a time, from a thread of
// their own: all of them, in order, are there when the output is set again.
TEST(TraceOutput, EveryLineHasReachedTheFileWhenReplaced) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  auto contents = [file] {
    std::fflush(file);
    std::string text(static_cast<size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    return text;
  };
  std::string expected;
  recorder::SetOutput(file);
  for (int frame = 0; frame < 3; ++frame) {
    recorder::Frame(frame);
    recorder::Sprite(static_cast<float>(frame), 0, 1, 1, 0, 0, 0, 0, 0xFFFFFFFFu, 1, 129, 1, 1);
    expected += "frame " + std::to_string(frame) + "\n" + "sprite " + std::to_string(frame) +
                " 0 1 1 0 0 0 0 ffffffff 1 129 1 1\n";
  }
  recorder::SetOutput(nullptr);
  EXPECT_EQ(contents(), expected);
  recorder::SetOutput(file);
  // Several batches' worth, sprites, numbers and other lines mixed,
  // repeated sprites among them.
  for (int k = 0; k < 20000; ++k) {
    recorder::Sound(k);
    recorder::Sprite(static_cast<float>(k % 7) * 0.1f, -2.5f, 1, 1, 16, 16, 0.01746f, 3, 0x80FF0000u, 0, 0, 32, k);
    const recorder::TraceNumber numbers[] = {recorder::IntNumber(k), recorder::FloatNumber(-0.5f)};
    recorder::NumbersLine("object", numbers);
    expected += "sound " + std::to_string(k) + "\nsprite " + recorder::FormatFloat(static_cast<float>(k % 7) * 0.1f) +
                " -2.5 1 1 16 16 0.0174599998 3 80ff0000 0 0 32 " + std::to_string(k) + "\nobject " +
                std::to_string(k) + " -0.5\n";
  }
  recorder::SetOutput(nullptr);
  EXPECT_FALSE(recorder::OutputFailed());
  EXPECT_EQ(contents(), expected);
  std::fclose(file);
}

// A failed write is told once the lines are written, and stays told until
// another output is set.
TEST(TraceOutput, AFailedWriteIsToldAfterTheOutputIsSetToNull) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  // Unbuffered, so that the write of the lines is the one that fails.
  std::setvbuf(full, nullptr, _IONBF, 0);
  recorder::SetOutput(full);
  for (int k = 0; k < 10; ++k) recorder::Sound(k);
  recorder::SetOutput(nullptr);
  EXPECT_TRUE(recorder::OutputFailed());
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  recorder::SetOutput(file);
  recorder::Sound(0);
  recorder::SetOutput(nullptr);
  EXPECT_FALSE(recorder::OutputFailed());
  std::fclose(file);
  std::fclose(full);
}

}  // namespace
