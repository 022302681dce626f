// Windowing, messages, dialogs, cursor, message boxes, process and memory
// services: the small part of the Win32 programming interface the game calls,
// declared here from scratch with fixed-width types and implemented on SDL2
// (platform/sdl) or on a replay script (platform/headless).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- basic types -----------------------------------------------------------
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using BOOL = int32_t;
using HRESULT = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using INT_PTR = intptr_t;
using ATOM = uint16_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Handles are pointers to types that are merely declared here, so the compiler refuses an HWND
// where an HINSTANCE is wanted, and code with this header alone cannot look inside one.
struct WindowObject;  // a window of the platform's window manager
using HWND = WindowObject*;
struct ModuleObject;
using HINSTANCE = ModuleObject*;
using HMODULE = HINSTANCE;
struct IconObject;
using HICON = IconObject*;
struct CursorObject;
using HCURSOR = CursorObject*;
// HBRUSH and HFONT are both plain HGDIOBJ, so GetStockObject's result needs no cast, but the
// compiler does not notice a font given for a brush.
struct GdiObject;  // brushes and fonts
using HGDIOBJ = GdiObject*;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HGLOBAL = void*;

// right and bottom lie just outside: a RECT from left 10 to right 60 is 50 pixels wide and its
// last column is 59. The dialog manager's ControlAt tests points that way.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct POINT {
  LONG x;
  LONG y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// Resource ids travel as small integers disguised as strings.
inline const char* MAKEINTRESOURCEA(uintptr_t id) { return reinterpret_cast<const char*>(id); }
// To be asked before a name is read as text, since an id is no address. Ids reach 65535: 32512
// passes, and so does a null pointer, as id 0.
inline bool IS_INTRESOURCE(const char* name) { return reinterpret_cast<uintptr_t>(name) <= 0xFFFF; }

// Drops the high half: for a WM_COMMAND wParam of 0x00010005 it gives the control id 5 without the
// notification code 1.
inline WORD LOWORD(uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }

// ---- messages --------------------------------------------------------------
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
// Sent by CreateDialogState once the controls and the window exist. lParam carries
// DialogBoxParamA's initParam, and a nonzero answer lets the dialog manager place the first focus.
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
// A mouse message's wParam: the buttons held.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Virtual-key codes the game and the dialog manager look at.
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
constexpr WPARAM VK_F1 = 0x70;
constexpr WPARAM VK_F2 = 0x71;

// Dialog command ids of the system.
constexpr int IDOK = 1;
// Esc and the close box send this id in WM_COMMAND even when no control of the dialog has it.
constexpr int IDCANCEL = 2;

// ---- window classes and windows ---------------------------------------------
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
  HICON hIconSm;
};

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
// Equal to WS_BORDER | WS_DLGFRAME, so a test for a caption must compare both bits: style &
// WS_CAPTION is also nonzero for a window with just a border.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// Shares its bit with WS_MINIMIZEBOX, as WS_TABSTOP does with WS_MAXIMIZEBOX: on a dialog's
// control it starts a group, on a top-level window it stands for the box.
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// Insert-after value of SetWindowPos: the top of the z-order.
inline const HWND HWND_TOP = nullptr;
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_SHOWWINDOW = 0x0040;

HMODULE GetModuleHandleA(const char* moduleName);

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, void* menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int showCommand);
BOOL UpdateWindow(HWND window);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
HWND GetDesktopWindow();
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- the message queue -----------------------------------------------------
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
void PostQuitMessage(int exitCode);

// ---- dialogs ----------------------------------------------------------------
INT_PTR DialogBoxParamA(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC dialogProc, LPARAM initParam);
// Marks the dialog as ended and keeps the result. The window lives on until DialogBoxParamA has
// read it, so a dialog procedure may call this while it handles a message, WM_INITDIALOG included.
BOOL EndDialog(HWND dialog, INT_PTR result);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
UINT IsDlgButtonChecked(HWND dialog, int buttonId);

// ---- resources and stock objects ----------------------------------------------
HICON LoadIconA(HINSTANCE instance, const char* iconName);
HCURSOR LoadCursorA(HINSTANCE instance, const char* cursorName);
inline const char* const IDC_ARROW = MAKEINTRESOURCEA(32512);
constexpr int BLACK_BRUSH = 4;
HGDIOBJ GetStockObject(int object);
BOOL DeleteObject(HGDIOBJ object);

// ---- cursor ------------------------------------------------------------------
BOOL GetCursorPos(POINT* point);
int ShowCursor(BOOL show);

// ---- message boxes -------------------------------------------------------------
constexpr UINT MB_OK = 0x00000000;
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// ---- process, time and memory -----------------------------------------------
void Sleep(DWORD milliseconds);
// The C runtime's calendar clock: whole seconds since 1970-01-01 (UTC).
uint32_t CalendarTimeSeconds();

constexpr UINT GMEM_FIXED = 0x0000;
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
HGLOBAL GlobalFree(HGLOBAL memory);

// ---- COM -----------------------------------------------------------------------
constexpr HRESULT S_OK = 0;
// A success code, since it is not negative: CoInitialize returns it when COM is already
// initialised, and that call counts towards CoUninitialize as well.
constexpr HRESULT S_FALSE = 1;
// The cast turns the set top bit into a negative 32-bit number, and the sign is what SUCCEEDED and
// FAILED look at.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline bool SUCCEEDED(HRESULT result) { return result >= 0; }
inline bool FAILED(HRESULT result) { return result < 0; }

struct GUID {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const GUID&;
using REFCLSID = const GUID&;
using REFGUID = const GUID&;
bool operator==(const GUID& a, const GUID& b);

struct IUnknown;
using LPUNKNOWN = IUnknown*;

// CoCreateInstance asks for this bit: CLSCTX_INPROC (0x3) contains it, while CLSCTX_INPROC_HANDLER
// alone ends in REGDB_E_CLASSNOTREG.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;

HRESULT CoInitialize(void* reserved);
// Takes one CoInitialize back; at a count of zero it does nothing. Once the count is zero,
// CoCreateInstance fails until COM is initialised again.
void CoUninitialize();
// object must not be null; what it points to is set to null before the other checks, so a refused
// call leaves no old pointer there. outer must be null, since aggregation is refused.
HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID interfaceId, void** object);
