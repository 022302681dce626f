// The backend's keyboard, as the DirectInput keyboard device polls it.
#pragma once

#include <cstdint>

// The 256 key bytes by DirectInput key code as the keys are now; 0x80 marks
// a held key, every other byte is 0.
void ReadKeyboardState(uint8_t keys[256]);
