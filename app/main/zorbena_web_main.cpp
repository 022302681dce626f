// The zorbena page's program: the game over the web backend. Its data (the
// atlas, the sounds, the baked text) is in the page's file system under
// /res, put there before main by the page's data package.
#include "app/app.h"
#include "platform/data_folder.h"
#include "platform/web/web_page.h"
#include "platform/web/web_state.h"
#include "res/resources.h"

int main() {
  web::StartPage();
  web::ShowPageLine("");
  datafolder::UseFolder("/");
  char commandLine[] = "";
  SetModuleResources(&GameResources());
  int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOW);
  if (!web::messageShown) web::ShowPageLine("The game has ended: reload the page to play again.");
  return exitCode;
}
