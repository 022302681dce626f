// Generates the game's sound effects into the folder given as the only
// argument (default res/): gon1.wav to gon3.wav, three knocks of brick on
// brick that the game picks at random for every hit, and gon4.wav, the
// duller thud of a brick landing on earth. 16-bit mono PCM at 44100 Hz;
// the same bytes on every run.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/binary_file.h"
#include "tools/synth.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPeak = 0.79;  // about -2 dBFS

struct Mode {
  double hz, decaySeconds, level;
};

// A strike: a short burst of noise that rings a set of resonant modes, plus
// the bright crack of the contact itself.
struct Strike {
  double seconds;
  uint32_t seed;
  double burstSeconds;  // how long the exciting noise lasts (1/e)
  double clickLevel;    // the high, dry crack of the contact
  double clickLowPassHz;
  double grainLevel;  // low-passed noise, the crumbly part of the sound
  double grainHz;
  double grainSeconds;
  std::vector<Mode> modes;
};

std::vector<double> Render(const Strike& s) {
  const int n = int(s.seconds * kRate);
  std::vector<double> out(size_t(n), 0.0);
  synth::Noise noise(s.seed);
  synth::LowPass clickTone(s.clickLowPassHz, kRate), clickBody(s.clickLowPassHz / 8, kRate);
  synth::LowPass grainTone(s.grainHz, kRate), grainTone2(s.grainHz, kRate);
  std::vector<synth::Resonator> modes;
  for (const Mode& m : s.modes) modes.emplace_back(m.hz, m.decaySeconds, kRate);
  const double burstStep = synth::Exp(-1.0 / (s.burstSeconds * kRate));
  const double grainStep = synth::Exp(-1.0 / (s.grainSeconds * kRate));
  double burst = 1, grain = 1;
  for (int i = 0; i < n; ++i) {
    const double white = noise.Next();
    const double excite = (i == 0 ? 1.0 : 0.0) + white * burst * 0.35;
    double sample = 0;
    for (size_t k = 0; k < modes.size(); ++k) sample += s.modes[k].level * modes[k].Step(excite);
    // The crack: band of noise between the two low-passes, over within the burst.
    const double band = clickTone.Step(white) - clickBody.Step(white);
    sample += s.clickLevel * band * burst;
    sample += s.grainLevel * grainTone2.Step(grainTone.Step(white)) * grain;
    out[size_t(i)] = sample;
    burst *= burstStep;
    grain *= grainStep;
  }
  synth::HighPass(out, 30, kRate);
  synth::FadeEnds(out, kRate / 1000, kRate / 50);
  synth::Normalise(out, kPeak);
  return out;
}

// Knocks of brick on brick: hard, short, with the inharmonic ring of fired
// clay; each a little different in pitch, colour and length.
// clang-format off
const Strike kKnocks[3] = {
    {0.15, 0x1234567, 0.0016, 1.1, 7000, 0.10, 1800, 0.012,
     {{820, 0.022, 0.9}, {1390, 0.018, 1.0}, {2210, 0.012, 0.6}, {3170, 0.008, 0.35}, {4420, 0.005, 0.2}}},
    {0.13, 0x2468ACE, 0.0013, 1.2, 8000, 0.08, 2000, 0.010,
     {{930, 0.019, 0.8}, {1560, 0.016, 1.0}, {2480, 0.011, 0.55}, {3560, 0.007, 0.3}, {4900, 0.004, 0.2}}},
    {0.17, 0x369CF01, 0.0019, 1.0, 6500, 0.12, 1600, 0.014,
     {{740, 0.025, 1.0}, {1270, 0.020, 0.85}, {2040, 0.014, 0.6}, {2950, 0.009, 0.35}, {4100, 0.006, 0.2}}},
};
// clang-format on

// A brick landing on earth: a soft low thump with a little crumble of soil.
// clang-format off
const Strike kThud = {0.26, 0x0BADF00D, 0.006, 0.12, 1800, 1.4, 420, 0.030,
                      {{92, 0.055, 1.0}, {148, 0.040, 0.7}, {231, 0.026, 0.45}, {370, 0.016, 0.25}}};
// clang-format on

binary::Bytes EncodeWave(const std::vector<double>& samples) {
  const uint32_t dataBytes = uint32_t(samples.size()) * 2;
  binary::Bytes out;
  binary::PutTag(out, "RIFF");
  binary::Put32(out, 4 + 8 + 16 + 8 + dataBytes);
  binary::PutTag(out, "WAVE");
  binary::PutTag(out, "fmt ");
  binary::Put32(out, 16);
  binary::Put16(out, 1);  // PCM
  binary::Put16(out, 1);  // mono
  binary::Put32(out, kRate);
  binary::Put32(out, kRate * 2);
  binary::Put16(out, 2);
  binary::Put16(out, 16);
  binary::PutTag(out, "data");
  binary::Put32(out, dataBytes);
  for (double s : samples) {
    const int v = int(std::floor(s * 32767.0 + 0.5));
    binary::Put16(out, uint16_t(int16_t(v < -32767 ? -32767 : (v > 32767 ? 32767 : v))));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = binary::OutputFolder(argc, argv);
  bool ok = true;
  for (int i = 0; i < 3; ++i)
    ok = ok && binary::WriteFile(folder + "gon" + std::to_string(i + 1) + ".wav", EncodeWave(Render(kKnocks[i])));
  ok = ok && binary::WriteFile(folder + "gon4.wav", EncodeWave(Render(kThud)));
  return ok ? 0 : 1;
}
