#include "platform/testing/fault.h"

#include <map>
#include <string>

namespace fault {
namespace {

std::map<std::string, int>& Pending() {
  static std::map<std::string, int> pending;
  return pending;
}

}  // namespace

void Fail(const char* name, int times) { Pending()[name] = times; }

bool ShouldFail(const char* name) {
  auto& pending = Pending();
  if (pending.empty()) return false;
  auto found = pending.find(name);
  if (found == pending.end() || found->second == 0) return false;
  if (found->second > 0) --found->second;
  return true;
}

void ClearAll() { Pending().clear(); }

}  // namespace fault
