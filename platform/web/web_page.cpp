#include "platform/web/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <vector>

namespace {

// The JavaScript of the page, which clang-format would take for C++.
// clang-format off
// The page's state lives in Module.zorbena: the events not taken yet, the
// replay script so far, the canvas, the sound.
EM_JS(void, PageInstallHandlers, (), {
  var z = Module.zorbena = Module.zorbena || {};
  z.events = [];
  z.played = [];
  z.frameWork = {frames: 0, milliseconds: 0};
  z.wake = null;
  var canvas = document.getElementById('canvas');
  z.canvas = canvas;
  z.context = canvas.getContext('2d');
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
    if (z.wantFullScreen && document.fullscreenElement !== canvas && canvas.requestFullscreen) {
      canvas.requestFullscreen().catch(function() {});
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
  function mouse(kind) {
    return function(event) {
      if (kind === 2) gesture();
      var p = at(event);
      push([kind, p[0], p[1], p[2], p[3], event.button, 0, 0]);
      if (kind !== 1) event.preventDefault();
    };
  }
  function key(kind) {
    return function(event) {
      var code = virtualKey(event);
      if (!code) return;
      if (kind === 5) gesture();
      event.preventDefault();
      push([kind, 0, 0, 0, 0, code, event.repeat ? 1 : 0, event.shiftKey ? 1 : 0]);
    };
  }
  window.addEventListener('mousemove', mouse(1));
  canvas.addEventListener('mousedown', mouse(2));
  canvas.addEventListener('mouseup', mouse(3));
  canvas.addEventListener('mouseleave', mouse(4));
  canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });
  window.addEventListener('keydown', key(5));
  window.addEventListener('keyup', key(6));
  window.addEventListener('blur', function() { push([7, 0, 0, 0, 0, 0, 0, 0]); });
  window.addEventListener('focus', function() { push([8, 0, 0, 0, 0, 0, 0, 0]); });
  document.addEventListener('visibilitychange', function() {
    push([document.hidden ? 7 : 8, 0, 0, 0, 0, 0, 0, 0]);
  });
});

EM_JS(int, PageTakeEvent, (double* out), {
  var event = Module.zorbena.events.shift();
  if (!event) return 0;
  for (var i = 1; i < 8; ++i) HEAPF64[(out >> 3) + i - 1] = event[i];
  return event[0];
});

EM_JS(void, PagePutPixels, (const uint8_t* rgba, int width, int height, int frame), {
  var z = Module.zorbena;
  var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  z.context.putImageData(new ImageData(pixels, width, height), 0, 0);
  if (frame >= 0) z.canvas.dispatchEvent(new CustomEvent('zorbenaframe', {detail: frame}));
});

EM_JS(void, PageShowPointer, (int visible), { Module.zorbena.canvas.style.cursor = visible ? "auto" : "none"; });

EM_JS(void, PageWantFullScreen, (int fullScreen), {
  var z = Module.zorbena;
  z.wantFullScreen = !!fullScreen;
  if (!fullScreen && document.fullscreenElement === z.canvas) document.exitFullscreen().catch(function() {});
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
  double values[7] = {0, 0, 0, 0, 0, 0, 0};
  int kind = PageTakeEvent(values);
  return PageEvent{static_cast<PageEventKind>(kind), values[0],      values[1],     values[2], values[3],
                   static_cast<int>(values[4]),      values[5] != 0, values[6] != 0};
}

void SizeCanvas(int width, int height, int shownWidth, int shownHeight) {
  int oldWidth = 0, oldHeight = 0;
  emscripten_get_canvas_element_size("#canvas", &oldWidth, &oldHeight);
  if (oldWidth != width || oldHeight != height) emscripten_set_canvas_element_size("#canvas", width, height);
  emscripten_set_element_css_size("#canvas", shownWidth, shownHeight);
}

void ShowPicture(const uint32_t* pixels, int pitch, int width, int height, int frame) {
  rgba.resize(static_cast<size_t>(width) * height * 4);
  uint8_t* out = rgba.data();
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      uint32_t pixel = row[x];
      *out++ = static_cast<uint8_t>(pixel >> 16);
      *out++ = static_cast<uint8_t>(pixel >> 8);
      *out++ = static_cast<uint8_t>(pixel);
      *out++ = 0xFF;
    }
  }
  PagePutPixels(rgba.data(), width, height, frame);
}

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
