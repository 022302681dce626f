// Which kernel set runs: the best the build has and the processor runs,
// unless a test or a benchmark chooses another; the plain set itself.
#include <atomic>

#include "platform/raster/kernel_set.h"
#include "platform/raster/sprite_raster.h"

namespace raster {
namespace {

constexpr RunKernels kPlainKernels{
    PlainFillPixels,
    {FillRows<false, FillRun<false>, PlainFillPixels>, FillRows<true, FillRun<true>, PlainFillPixels>},
    {{CopyRows<CopyRun<false, false>>, CopyRows<CopyRun<false, true>>},
     {CopyRows<CopyRun<true, false>>, CopyRows<CopyRun<true, true>>}},
    {{SampleRun<false, false>, SampleRun<false, true>}, {SampleRun<true, false>, SampleRun<true, true>}},
    PlainCoverageRun};

const RunKernels* KernelSet(Kernels kernels) {
  switch (kernels) {
    case Kernels::Plain:
      return &kPlainKernels;
    case Kernels::Sse2:
      return Sse2KernelSet();
    case Kernels::Avx2:
      return Avx2KernelSet();
  }
  return nullptr;
}

Kernels BestKernels() {
  for (Kernels kernels : {Kernels::Avx2, Kernels::Sse2}) {
    if (KernelSet(kernels)) return kernels;
  }
  return Kernels::Plain;
}

// Chosen on first use: no static constructor needs to have run. Drawing
// threads may make their first draws at the same time: each then chooses
// the same set.
std::atomic<Kernels> activeKernels{Kernels::Plain};
std::atomic<const RunKernels*> activeRuns{nullptr};

}  // namespace

const RunKernels* PlainKernelSet() { return &kPlainKernels; }

const RunKernels& ActiveRuns() {
  const RunKernels* runs = activeRuns.load(std::memory_order_acquire);
  if (!runs) {
    Kernels best = BestKernels();
    runs = KernelSet(best);
    activeKernels.store(best, std::memory_order_relaxed);
    activeRuns.store(runs, std::memory_order_release);
  }
  return *runs;
}

void FillPixels(uint32_t* pixels, size_t count, uint32_t value) { ActiveRuns().fillPixels(pixels, count, value); }

void BlendCoverageRun(uint32_t* row, int count, const uint8_t* coverage, uint32_t colour, bool rgb565) {
  ActiveRuns().coverageRun(row, count, coverage, colour, rgb565);
}

bool KernelsAvailable(Kernels kernels) { return KernelSet(kernels) != nullptr; }

bool UseKernels(Kernels kernels) {
  const RunKernels* runs = KernelSet(kernels);
  if (!runs) return false;
  activeKernels.store(kernels, std::memory_order_relaxed);
  activeRuns.store(runs, std::memory_order_release);
  return true;
}

Kernels ActiveKernels() {
  ActiveRuns();
  return activeKernels.load(std::memory_order_relaxed);
}

}  // namespace raster
