// The DirectMusic classes COM can make (see com.cpp).
#pragma once

#include "platform/win32.h"

// A new object of `classId` with interface `interfaceId`; REGDB_E_CLASSNOTREG
// for any other class, E_NOINTERFACE for an interface the class lacks.
HRESULT CreateDirectMusicObject(REFCLSID classId, REFIID interfaceId, void** object);
