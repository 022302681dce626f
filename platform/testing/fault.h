// Failure injection: tests and replays ask for a named platform call to fail,
// and the call asks here before doing its work. Each call that can fail names
// itself with the platform function's own name ("Direct3DCreate9",
// "IDirect3D9::CreateDevice", "DirectSoundCreate", ...); where one function
// has several distinct uses a suffix tells them apart, documented beside the
// call's implementation.
#pragma once

namespace fault {

// The next `times` calls of `name` fail (-1: every call from now on).
void Fail(const char* name, int times = -1);
// True when this call of `name` is to fail; counts the failure down.
bool ShouldFail(const char* name);
// No call fails any more.
void ClearAll();

}  // namespace fault
