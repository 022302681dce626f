#include "platform/testing/fault.h"

#include <array>

namespace fault {
namespace {

// Failures still to come by name: 0 none, -1 every call.
std::array<int, kNameCount>& Pending() {
  static std::array<int, kNameCount> pending{};
  return pending;
}

}  // namespace

void Fail(Name name, int times) { Pending()[name.index()] = times; }

bool ShouldFail(Name name) {
  int& pending = Pending()[name.index()];
  if (pending == 0) return false;
  if (pending > 0) --pending;
  return true;
}

void ClearAll() { Pending().fill(0); }

}  // namespace fault
