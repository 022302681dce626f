// Sound synthesis for the asset generators: noise, filters and resonant
// modes. The transcendental functions are our own short series, so that the
// generated samples are the same bytes whatever the maths library.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

constexpr double kPi = 3.14159265358979323846;

// e^x by halving into [-1/1024, 1/1024], a Taylor series and squaring back.
inline double Exp(double x) {
  int halvings = 0;
  while (x > 1.0 / 1024 || x < -1.0 / 1024) {
    x *= 0.5;
    ++halvings;
  }
  double term = 1, sum = 1;
  for (int n = 1; n < 8; ++n) {
    term *= x / n;
    sum += term;
  }
  for (int i = 0; i < halvings; ++i) sum *= sum;
  return sum;
}

// cos x for any x: reduced to [-pi, pi], then a Taylor series.
inline double Cos(double x) {
  const double turn = 2 * kPi;
  x -= turn * double(int64_t(x / turn));
  if (x > kPi) x -= turn;
  if (x < -kPi) x += turn;
  const double x2 = x * x;
  double term = 1, sum = 1;
  for (int n = 1; n < 14; ++n) {
    term *= -x2 / double((2 * n - 1) * (2 * n));
    sum += term;
  }
  return sum;
}

// White noise in [-1, 1) from a fixed seed (xorshift32).
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return double(state >> 8) / double(1u << 23) - 1.0;
  }
};

// A two-pole resonator: rings at `hz` and decays to 1/e in `decaySeconds`;
// normalised so that a unit impulse starts a ring of amplitude about 1.
struct Resonator {
  double a1, a2, gain;
  double y1 = 0, y2 = 0;
  Resonator(double hz, double decaySeconds, double rate) {
    const double r = Exp(-1.0 / (decaySeconds * rate));
    const double w = 2 * kPi * hz / rate;
    a1 = 2 * r * Cos(w);
    a2 = -r * r;
    gain = Cos(kPi / 2 - w);  // sin w: the impulse response is r^n sin((n + 1) w) / sin w
  }
  double Step(double x) {
    const double y = gain * x + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// One-pole low-pass with a cut-off at `hz`.
struct LowPass {
  double k, y = 0;
  LowPass(double hz, double rate) : k(1 - Exp(-2 * kPi * hz / rate)) {}
  double Step(double x) { return y += k * (x - y); }
};

// Removes the DC and the lowest rumble below `hz` (first-order high-pass).
inline void HighPass(std::vector<double>& samples, double hz, double rate) {
  const double r = Exp(-2 * kPi * hz / rate);
  double previousIn = 0, previousOut = 0;
  for (double& s : samples) {
    const double out = s - previousIn + r * previousOut;
    previousIn = s;
    previousOut = out;
    s = out;
  }
}

// Scales the samples so that the largest magnitude is `peak` (0..1).
inline void Normalise(std::vector<double>& samples, double peak) {
  double largest = 0;
  for (double s : samples) largest = s > largest ? s : (-s > largest ? -s : largest);
  if (largest == 0) return;
  for (double& s : samples) s *= peak / largest;
}

// Short raised ramps at both ends, so that playback starts and stops without a click.
inline void FadeEnds(std::vector<double>& samples, int inSamples, int outSamples) {
  const int n = int(samples.size());
  for (int i = 0; i < inSamples && i < n; ++i) samples[size_t(i)] *= double(i) / inSamples;
  for (int i = 0; i < outSamples && i < n; ++i) {
    const double t = double(i) / outSamples;
    samples[size_t(n - 1 - i)] *= t * t;
  }
}

}  // namespace synth
