// COM for this thread: initialisation counted as COM counts it, and object
// creation for the only classes there are, the DirectMusic ones.
#include <cstring>

#include "platform/sound/dmusic_classes.h"
#include "platform/testing/fault.h"
#include "platform/win32.h"

namespace {

constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);

int initialiseCount = 0;

}  // namespace

bool operator==(const GUID& a, const GUID& b) {
  return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
         std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

HRESULT CoInitialize(void*) { return ++initialiseCount == 1 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (initialiseCount > 0) --initialiseCount;
}

HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID interfaceId, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (fault::ShouldFail("CoCreateInstance")) return E_OUTOFMEMORY;
  if (initialiseCount == 0) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  return CreateDirectMusicObject(classId, interfaceId, object);
}
