#include "platform/web/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <wasm_simd128.h>

#include <vector>

namespace {

// The JavaScript of the page, which clang-format would take for C++.
// clang-format off
// The page's state lives in Module.zorbena: the events not taken yet, the
// replay script so far, the canvas and how it is fitted, the sound.
EM_JS(void, PageInstallHandlers, (), {
  var z = Module.zorbena = Module.zorbena || {};
  z.events = [];
  z.played = [];
  z.frameWork = {frames: 0, milliseconds: 0};
  z.wake = null;
  z.fit = null;
  var canvas = document.getElementById('canvas');
  var root = document.documentElement;
  var coarse = window.matchMedia('(pointer: coarse)');
  z.canvas = canvas;
  z.context = canvas.getContext('2d');
  // An event: kind, x, y, shown width, shown height, code, repeat, shift, tapped.
  function push(event) {
    z.events.push(event);
    if (z.wake) {
      var wake = z.wake;
      z.wake = null;
      wake();
    }
  }
  function at(event) {
    var box = canvas.getBoundingClientRect();
    return [event.clientX - box.left, event.clientY - box.top, box.width, box.height];
  }
  // Browsers start sound and full screen only from the user's own input.
  function gesture() {
    if (z.audio && z.audio.state === 'suspended') z.audio.resume();
    if (z.wantFullScreen && document.fullscreenElement !== root && root.requestFullscreen) {
      root.requestFullscreen().catch(function() {});
    }
  }
  var named = {Escape: 0x1B, F1: 0x70, F2: 0x71, ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27,
               ArrowDown: 0x28, Enter: 0x0D, NumpadEnter: 0x0D, Space: 0x20, Tab: 0x09, ShiftLeft: 0x10,
               ShiftRight: 0x10};
  function virtualKey(event) {
    if (named[event.code]) return named[event.code];
    var letter = /^(?:Key|Digit)([A-Z0-9])$/.exec(event.code);
    return letter ? letter[1].charCodeAt(0) : 0;
  }
  // The mouse events a browser makes up after a touch are not the mouse's.
  function fromTouch(event) {
    return !!(event.sourceCapabilities && event.sourceCapabilities.firesTouchEvents);
  }
  function mouse(kind) {
    return function(event) {
      if (fromTouch(event)) return;
      if (kind === 2) gesture();
      var p = at(event);
      push([kind, p[0], p[1], p[2], p[3], event.button, 0, 0, 0]);
      if (kind !== 1) event.preventDefault();
    };
  }
  function key(kind) {
    return function(event) {
      var code = virtualKey(event);
      if (!code) return;
      if (kind === 5) gesture();
      event.preventDefault();
      push([kind, 0, 0, 0, 0, code, event.repeat ? 1 : 0, event.shiftKey ? 1 : 0, 0]);
    };
  }
  window.addEventListener('mousemove', mouse(1));
  canvas.addEventListener('mousedown', mouse(2));
  canvas.addEventListener('mouseup', mouse(3));
  canvas.addEventListener('mouseleave', mouse(4));
  canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });
  window.addEventListener('keydown', key(5));
  window.addEventListener('keyup', key(6));
  function blur() { push([7, 0, 0, 0, 0, 0, 0, 0, 0]); }
  window.addEventListener('blur', blur);
  window.addEventListener('pagehide', blur);
  window.addEventListener('focus', function() { push([8, 0, 0, 0, 0, 0, 0, 0, 0]); });
  document.addEventListener('visibilitychange', function() {
    push([document.hidden ? 7 : 8, 0, 0, 0, 0, 0, 0, 0, 0]);
  });

  // One finger (or pen) on the canvas is the left button and the cursor, at
  // its place clamped to the canvas; a second one meanwhile does nothing.
  // The browser's own use of the touch (scrolling, zooming, its made-up
  // mouse events) is prevented.
  var finger = null;
  var fingerAt = null;
  function touchPlace(event) {
    var box = canvas.getBoundingClientRect();
    var x = Math.min(Math.max(event.clientX - box.left, 0), box.width - 0.01);
    var y = Math.min(Math.max(event.clientY - box.top, 0), box.height - 0.01);
    return [x, y, box.width, box.height];
  }
  function touch(kind, p) { push([kind, p[0], p[1], p[2], p[3], 0, 0, 0, 1]); }
  canvas.addEventListener('pointerdown', function(event) {
    if (event.pointerType === 'mouse') return;
    event.preventDefault();
    if (finger !== null) return;
    finger = event.pointerId;
    if (canvas.setPointerCapture) canvas.setPointerCapture(event.pointerId);
    fingerAt = touchPlace(event);
    touch(2, fingerAt);
  });
  canvas.addEventListener('pointermove', function(event) {
    if (event.pointerType === 'mouse' || event.pointerId !== finger) return;
    event.preventDefault();
    fingerAt = touchPlace(event);
    touch(1, fingerAt);
  });
  // A touch's lifting is the user's activation, not its press; a cancel
  // (the browser took the touch over) ends the press where it was.
  function lift(event) {
    if (event.pointerType === 'mouse' || event.pointerId !== finger) return;
    event.preventDefault();
    finger = null;
    if (event.type === 'pointerup') {
      gesture();
      fingerAt = touchPlace(event);
    }
    touch(3, fingerAt);
  }
  canvas.addEventListener('pointerup', lift);
  canvas.addEventListener('pointercancel', lift);

  // The page's buttons stand in for the keys: the key goes down and up.
  var newBricks = document.getElementById('new-bricks');
  var displayMode = document.getElementById('display-mode');
  function sendKey(code) {
    push([5, 0, 0, 0, 0, code, 0, 0, 1]);
    push([6, 0, 0, 0, 0, code, 0, 0, 1]);
  }
  function inGame() { return !!z.fit && z.fit.how !== 2; }
  [newBricks, displayMode].forEach(function(button) {
    // Pressing keeps the focus where it is and makes up no mouse events.
    button.addEventListener('pointerdown', function(event) { event.preventDefault(); });
  });
  newBricks.addEventListener('click', function() {
    if (!inGame()) return;
    gesture();
    sendKey(0x58);
  });
  // Between full screen and the 640 x 480 window: F1 steps forward from
  // that window to full screen, F2 back from the 320 x 240 window to it and
  // from full screen to the 640 x 480 window. Full screen is asked for
  // with this very tap, which the browser grants.
  displayMode.addEventListener('click', function() {
    if (!inGame()) return;
    var toFullScreen = z.fit.how !== 1;
    if (toFullScreen) z.wantFullScreen = true;
    gesture();
    sendKey(toFullScreen && z.fit.shownWidth > 320 ? 0x70 : 0x71);
  });

  // The hold-free box, remembered by the browser for the next visit.
  var holdFree = document.getElementById('hold-free');
  try {
    holdFree.checked = localStorage.getItem('zorbena.holdFree') === '1';
  } catch (error) {
  }
  z.holdFree = holdFree.checked;
  holdFree.addEventListener('change', function() {
    z.holdFree = holdFree.checked;
    try {
      localStorage.setItem('zorbena.holdFree', holdFree.checked ? '1' : '0');
    } catch (error) {
    }
    holdFree.blur();
  });
  // A pad plugged in is read at once, and wakes a wait, so that a dialog
  // reads it from then on.
  window.addEventListener('gamepadconnected', function() {
    z.padConnected = true;
    if (z.wake) {
      var wake = z.wake;
      z.wake = null;
      wake();
    }
  });

  var help = document.getElementById('help');
  var notice = document.getElementById('notice');
  function showControls() {
    var playing = inGame();
    newBricks.disabled = !playing;
    displayMode.disabled = !playing;
    displayMode.textContent = playing && z.fit.how === 1 ? 'Window' : 'Full screen';
    help.textContent = coarse.matches ? help.dataset.touch : help.dataset.mouse;
    var waiting = playing && z.fit.how === 1 && document.fullscreenElement !== root;
    notice.hidden = !waiting;
    if (!waiting) return;
    if (!document.fullscreenEnabled) {
      notice.textContent = 'This browser gives the page no full screen: the picture stays in the page.';
    } else {
      notice.textContent = coarse.matches ? 'Tap the picture for full screen.'
                                          : 'Click the picture or press a key for full screen.';
    }
  }

  // The canvas in the room the panel leaves: at the size asked for where it
  // fits, else at the largest whole number of device pixels a canvas pixel
  // that fits (a fraction only where not even one does).
  var room = document.getElementById('room');
  z.layout = function() {
    showControls();
    var fit = z.fit;
    if (!fit) return;
    var ratio = window.devicePixelRatio || 1;
    var most = Math.min(room.clientWidth / fit.width, room.clientHeight / fit.height);
    var whole = Math.floor(most * ratio + 1e-9) / ratio;
    var fitting = whole > 0 ? whole : most;
    var asked = fit.shownWidth / fit.width;
    var scale = asked <= most ? asked : fitting;
    if (fit.how === 1 && document.fullscreenElement === root) scale = fitting;
    if (fit.how === 2 && coarse.matches) scale = Math.max(scale, fitting);
    canvas.style.width = fit.width * scale + 'px';
    canvas.style.height = fit.height * scale + 'px';
  };
  if (window.ResizeObserver) new ResizeObserver(function() { z.layout(); }).observe(room);
  window.addEventListener('resize', z.layout);
  document.addEventListener('fullscreenchange', z.layout);
  if (coarse.addEventListener) coarse.addEventListener('change', z.layout);
  z.layout();
});

EM_JS(void, PageFitCanvas, (int width, int height, int shownWidth, int shownHeight, int how), {
  var z = Module.zorbena;
  z.fit = {width: width, height: height, shownWidth: shownWidth, shownHeight: shownHeight, how: how};
  z.layout();
});

EM_JS(int, PageTakeEvent, (double* out), {
  var event = Module.zorbena.events.shift();
  if (!event) return 0;
  for (var i = 1; i < 9; ++i) HEAPF64[(out >> 3) + i - 1] = event[i];
  return event[0];
});

// The picture over the program's memory is made again only when its place
// or size changes, or the memory grew (which leaves the old view empty).
EM_JS(void, PagePutPixels, (const uint8_t* rgba, int width, int height, int frame), {
  var z = Module.zorbena;
  var shown = z.shown;
  if (!shown || shown.memory !== HEAPU8.buffer || shown.at !== rgba || shown.image.width !== width ||
      shown.image.height !== height) {
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    shown = z.shown = {memory: HEAPU8.buffer, at: rgba, image: new ImageData(pixels, width, height)};
  }
  z.context.putImageData(shown.image, 0, 0);
  if (frame >= 0) z.canvas.dispatchEvent(new CustomEvent('zorbenaframe', {detail: frame}));
});

EM_JS(int, PageHoldFree, (), { return Module.zorbena.holdFree ? 1 : 0; });

EM_JS(void, PageShowPointer, (int visible), { Module.zorbena.canvas.style.cursor = visible ? "auto" : "none"; });

EM_JS(void, PageWantFullScreen, (int fullScreen), {
  var z = Module.zorbena;
  z.wantFullScreen = !!fullScreen;
  if (!fullScreen && document.fullscreenElement === document.documentElement) {
    document.exitFullscreen().catch(function() {});
  }
  z.layout();
});

EM_ASYNC_JS(double, PageAnimationFrame, (), {
  return await new Promise(function(resolve) {
    var done = false;
    var timer = setTimeout(function() {
      done = true;
      resolve(performance.now());
    }, 100);
    requestAnimationFrame(function(time) {
      if (done) return;
      done = true;
      clearTimeout(timer);
      resolve(time);
    });
  });
});

EM_ASYNC_JS(void, PageWaitEvent, (int milliseconds), {
  var z = Module.zorbena;
  if (z.events.length) return;
  await new Promise(function(resolve) {
    var timer = setTimeout(function() {
      z.wake = null;
      resolve();
    }, milliseconds);
    z.wake = function() {
      clearTimeout(timer);
      resolve();
    };
  });
});

EM_JS(int, PageScreenWidth, (), { return screen.width; });
EM_JS(int, PageScreenHeight, (), { return screen.height; });

EM_JS(void, PageShowLine, (const char* text), {
  var line = document.getElementById('status');
  if (line) line.textContent = UTF8ToString(text);
});


EM_JS(void, PageNoteFrameWork, (double milliseconds), {
  var work = Module.zorbena.frameWork;
  work.frames += 1;
  work.milliseconds += milliseconds;
});

EM_JS(int, PageOpenAudio, (), {
  var z = Module.zorbena;
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  try {
    z.audio = new Context();
  } catch (error) {
    return 0;
  }
  z.sounds = [];
  z.voices = [];
  return 1;
});

EM_JS(void, PageStopVoice, (int channel), {
  var z = Module.zorbena;
  var voice = z.voices && z.voices[channel];
  if (!voice) return;
  z.voices[channel] = null;
  try {
    voice.stop();
  } catch (error) {
  }
  voice.disconnect();
});

EM_JS(void, PageCloseAudio, (), {
  var z = Module.zorbena;
  if (!z.audio) return;
  z.audio.close();
  z.audio = null;
  z.sounds = [];
  z.voices = [];
});

// 8-bit samples are unsigned, 16-bit ones signed little-endian, channels
// interleaved.
EM_JS(void, PageSetSound, (int channel, const uint8_t* samples, int frames, int channels, int bits, int rate), {
  var z = Module.zorbena;
  z.sounds[channel] = null;
  if (frames <= 0) return;
  var buffer;
  try {
    buffer = z.audio.createBuffer(channels, frames, rate);
  } catch (error) {
    return;
  }
  var step = bits / 8 * channels;
  for (var c = 0; c < channels; ++c) {
    var data = buffer.getChannelData(c);
    for (var i = 0, at = samples + c * bits / 8; i < frames; ++i, at += step) {
      data[i] = bits === 8 ? (HEAPU8[at] - 128) / 128 : ((HEAP8[at + 1] << 8) | HEAPU8[at]) / 32768;
    }
  }
  z.sounds[channel] = buffer;
});

EM_JS(void, PagePlay, (int channel, double offset, int looping), {
  var z = Module.zorbena;
  var buffer = z.sounds[channel];
  if (!buffer) return;
  var voice = z.audio.createBufferSource();
  voice.buffer = buffer;
  voice.loop = !!looping;
  voice.connect(z.audio.destination);
  voice.start(0, offset);
  z.voices[channel] = voice;
  z.played.push(channel);
});
// clang-format on

std::vector<uint8_t> rgba;

}  // namespace

namespace web {

void StartPage() {
  PageInstallHandlers();
  StartReplays();
}

PageEvent NextPageEvent() {
  double values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int kind = PageTakeEvent(values);
  return PageEvent{static_cast<PageEventKind>(kind), values[0],      values[1],      values[2],     values[3],
                   static_cast<int>(values[4]),      values[5] != 0, values[6] != 0, values[7] != 0};
}

void SizeCanvas(int width, int height, int shownWidth, int shownHeight, CanvasFit fit) {
  int oldWidth = 0, oldHeight = 0;
  emscripten_get_canvas_element_size("#canvas", &oldWidth, &oldHeight);
  if (oldWidth != width || oldHeight != height) emscripten_set_canvas_element_size("#canvas", width, height);
  PageFitCanvas(width, height, shownWidth, shownHeight, static_cast<int>(fit));
}

void ShowPicture(const uint32_t* pixels, int pitch, int width, int height, int frame) {
  rgba.resize(static_cast<size_t>(width) * height * 4);
  uint8_t* out = rgba.data();
  // Four pixels at a time: each pixel's bytes (B, G, R, A in memory) put in
  // R, G, B order, the alpha byte made opaque.
  const v128_t opaque = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
    int x = 0;
    for (; x + 4 <= width; x += 4, out += 16) {
      v128_t argb = wasm_v128_load(row + x);
      v128_t rgb = wasm_i8x16_shuffle(argb, argb, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
      wasm_v128_store(out, wasm_v128_or(rgb, opaque));
    }
    for (; x < width; ++x) {
      uint32_t pixel = row[x];
      *out++ = static_cast<uint8_t>(pixel >> 16);
      *out++ = static_cast<uint8_t>(pixel >> 8);
      *out++ = static_cast<uint8_t>(pixel);
      *out++ = 0xFF;
    }
  }
  PagePutPixels(rgba.data(), width, height, frame);
}

bool HoldFreeChosen() { return PageHoldFree() != 0; }
void ShowPointer(bool visible) { PageShowPointer(visible); }
void WantFullScreen(bool fullScreen) { PageWantFullScreen(fullScreen); }

double WaitForAnimationFrame() { return PageAnimationFrame(); }
void WaitForPageEvent(int milliseconds) { PageWaitEvent(milliseconds); }
double Now() { return emscripten_get_now(); }

void ScreenSize(int* width, int* height) {
  *width = PageScreenWidth();
  *height = PageScreenHeight();
}

void ShowPageLine(const char* utf8) { PageShowLine(utf8); }
void NoteFrameWork(double milliseconds) { PageNoteFrameWork(milliseconds); }

bool OpenAudio() { return PageOpenAudio() != 0; }
void CloseAudio() { PageCloseAudio(); }

void SetChannelSound(int channel, const uint8_t* samples, uint32_t frames, int channels, int bitsPerSample, int rate) {
  PageStopVoice(channel);
  PageSetSound(channel, samples, static_cast<int>(frames), channels, bitsPerSample, rate);
}

void PlayChannel(int channel, double offsetSeconds, bool looping) {
  PageStopVoice(channel);
  PagePlay(channel, offsetSeconds, looping);
}

void ClearChannel(int channel) {
  PageStopVoice(channel);
  SetChannelSound(channel, nullptr, 0, 1, 16, 44100);
}

}  // namespace web
