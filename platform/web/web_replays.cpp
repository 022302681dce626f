// Replays in the page, both ways: the replay script of what the player does
// (kept by the game in the page's file system) saved as a file, and a
// recording chosen or dropped on the page shown as zorbena --play shows it.
// An opened recording waits in the tab's session storage while the page
// starts again, so that it plays from the dialog on, as it was recorded.
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/web/web_page.h"

namespace {

// The JavaScript of the page, which clang-format would take for C++.
// clang-format off
EM_JS(void, PageInstallReplays, (const char* recordingPath), {
  var z = Module.zorbena = Module.zorbena || {};
  var path = UTF8ToString(recordingPath);
  // The script so far, as zorbena-replay reads it; empty before the game
  // has started one.
  z.recording = function() {
    _zorbena_flush_recording();
    try {
      return FS.readFile(path, {encoding: 'utf8'});
    } catch (error) {
      return "";
    }
  };
  function twoDigits(n) { return (n < 10 ? "0" : "") + n; }
  function saveRecording() {
    var text = z.recording();
    if (!text) return;
    var now = new Date();
    var name = 'zorbena-' + now.getFullYear() + twoDigits(now.getMonth() + 1) + twoDigits(now.getDate()) + '-' +
               twoDigits(now.getHours()) + twoDigits(now.getMinutes()) + twoDigits(now.getSeconds()) + '.replay';
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 1000);
  }
  // The file's bytes as they are (a recording is text, but a wrong file
  // must reach the script reader unchanged to be refused as on the desktop).
  function openRecording(file) {
    if (!file) return;
    var reader = new FileReader();
    reader.onload = function() {
      var bytes = new Uint8Array(reader.result);
      var binary = "";
      for (var i = 0; i < bytes.length; i += 8192) {
        binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      }
      try {
        sessionStorage.setItem('zorbena.opened.name', file.name);
        sessionStorage.setItem('zorbena.opened.bytes', binary);
      } catch (error) {
        sessionStorage.removeItem('zorbena.opened.name');
        sessionStorage.removeItem('zorbena.opened.bytes');
        var line = document.getElementById('status');
        if (line) line.textContent = 'zorbena: ' + file.name + ' is too large to open in the page';
        return;
      }
      location.reload();
    };
    reader.readAsArrayBuffer(file);
  }
  z.openRecording = openRecording;
  var save = document.getElementById('save-replay');
  if (save) save.addEventListener('click', saveRecording);
  var chooser = document.getElementById('open-replay');
  if (chooser) chooser.addEventListener('change', function() { openRecording(chooser.files[0]); });
  document.addEventListener('dragover', function(event) { event.preventDefault(); });
  document.addEventListener('drop', function(event) {
    event.preventDefault();
    if (event.dataTransfer && event.dataTransfer.files.length) openRecording(event.dataTransfer.files[0]);
  });
});

// The opened recording's name, written into the file system under its own
// name (no folders: a name is only its last part); null when none waits.
EM_JS(char*, PageTakeOpenedRecording, (), {
  var name = sessionStorage.getItem('zorbena.opened.name');
  var binary = sessionStorage.getItem('zorbena.opened.bytes');
  sessionStorage.removeItem('zorbena.opened.name');
  sessionStorage.removeItem('zorbena.opened.bytes');
  if (name === null || binary === null) return 0;
  name = name.split("/").join("_").split(String.fromCharCode(92)).join("_");
  if (name === "" || name === "." || name === "..") name = "recording.replay";
  var bytes = new Uint8Array(binary.length);
  for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  FS.writeFile('/' + name, bytes);
  return allocateUTF8(name);
});

EM_JS(void, PageShowPlaying, (const char* name), {
  var z = Module.zorbena;
  z.playing = UTF8ToString(name);
  var line = document.getElementById('status');
  if (line) line.textContent = 'Showing the recording ' + z.playing + ' (Esc ends it).';
});
// clang-format on

}  // namespace

namespace web {

void StartReplays() { PageInstallReplays(kRecordingPath); }

std::string TakeOpenedRecording() {
  char* name = PageTakeOpenedRecording();
  if (!name) return "";
  std::string opened = name;
  std::free(name);
  return opened;
}

void ShowPlayingRecording(const char* name) { PageShowPlaying(name); }

}  // namespace web
