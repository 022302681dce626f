// The yardstick of the headless replay's speed: a program that draws a frame
// trace (as zorbena-replay writes it) with SDL2's own software renderer, its
// sprites as SDL draws rotated, scaled and tinted copies, its texts with
// SDL_ttf (each distinct text rendered once, then copied), into a 320 x 240
// picture of its own. Not exact: it only has to do the same work.
//
//   software_peer TRACE [RES_FOLDER [FONT_FILE]]
#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

namespace {

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 240;
constexpr int kFontHeights[] = {12, 16, 32};
constexpr double kDegreesPerRadian = 57.29577951308232;

// The key of texts includes the colour because the tint is set once, when the texture is made, and
// not on each copy. The same words in two colours therefore take two entries. The textures belong
// to the renderer and are kept for the whole run.
struct Peer {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* atlas = nullptr;
  TTF_Font* fonts[3] = {};
  std::map<std::tuple<int, uint32_t, std::string>, SDL_Texture*> texts;
};

// The colour is packed as 0xAARRGGBB: 0x80FF8040 gives alpha 128, red 255, green 128, blue 64. SDL
// keeps both settings on the texture until they are set again, so the shared atlas needs this call
// before each sprite.
void ApplyColour(SDL_Texture* texture, uint32_t colour) {
  SDL_SetTextureColorMod(texture, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
  SDL_SetTextureAlphaMod(texture, colour >> 24);
}

// Takes the rest of a sprite line, after main has read its first word. The fields are read by
// position, so their order must match the trace's.
void DrawSprite(Peer& peer, std::istringstream& in) {
  float x, y, scaleX, scaleY, centreX, centreY, angle;
  int slot, left, top, width, height;
  std::string colour;
  in >> x >> y >> scaleX >> scaleY >> centreX >> centreY >> angle >> slot >> colour >> left >> top >> width >> height;
  // Only the atlas is loaded here, as slot 0, so sprites of other slots are passed over, as are
  // empty source rectangles.
  if (slot != 0 || width <= 0 || height <= 0) return;
  ApplyColour(peer.atlas, static_cast<uint32_t>(std::stoul(colour, nullptr, 16)));
  SDL_Rect source{left, top, width, height};
  // The position drops its fraction towards zero, so 10.75 becomes 10. A negative scale gives its
  // size here and its mirroring through flip: width 30 at scaleX -2 is drawn 60 wide and flipped.
  SDL_FRect target{std::trunc(x), std::trunc(y), width * std::fabs(scaleX), height * std::fabs(scaleY)};
  SDL_FPoint centre{centreX, centreY};
  int flip = (scaleX < 0 ? SDL_FLIP_HORIZONTAL : 0) | (scaleY < 0 ? SDL_FLIP_VERTICAL : 0);
  // SDL wants degrees and turns clockwise, hence the conversion and the changed sign: 0.5 radians
  // becomes about -28.6 degrees. The centre is counted from the target's corner, in pixels of the
  // scaled size.
  SDL_RenderCopyExF(peer.renderer, peer.atlas, &source, &target, -angle * kDegreesPerRadian, &centre,
                    static_cast<SDL_RendererFlip>(flip));
}

// Drops the first and last characters and undoes the backslash escapes: an escaped n becomes a
// line break, and another escaped character stands for itself. A backslash right before the
// closing quote has nothing to escape and is kept.
std::string Unquoted(const std::string& quoted) {
  std::string text;
  for (size_t k = 1; k + 1 < quoted.size(); ++k) {
    if (quoted[k] == '\\' && k + 2 < quoted.size()) {
      ++k;
      text += quoted[k] == 'n' ? '\n' : quoted[k];
    } else {
      text += quoted[k];
    }
  }
  return text;
}

void DrawText(Peer& peer, std::istringstream& in) {
  int x, y, font;
  std::string colour;
  in >> x >> y >> colour >> font;
  std::string rest;
  std::getline(in, rest);
  // What is left starts with the space after the font number, so even an empty quoted text has 3
  // characters.
  if (font < 0 || font > 2 || rest.size() < 3) return;
  std::string text = Unquoted(rest.substr(1));
  if (text.empty()) return;
  auto value = static_cast<uint32_t>(std::stoul(colour, nullptr, 16));
  // A reference into the map, so the assignment below fills the cache. A text that fails to render
  // leaves a null entry and is tried again the next time it comes.
  SDL_Texture*& texture = peer.texts[{font, value, text}];
  if (!texture) {
    // Rendered in white, so that the colour modulation multiplies to the wanted colour itself. The
    // wrap width of 0 breaks lines only at line breaks in the text.
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(peer.fonts[font], text.c_str(), white, 0);
    if (!surface) return;
    texture = SDL_CreateTextureFromSurface(peer.renderer, surface);
    SDL_FreeSurface(surface);
    if (!texture) return;
    ApplyColour(texture, value);
  }
  int width, height;
  SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
  SDL_Rect target{x, y, width, height};
  SDL_RenderCopy(peer.renderer, texture, nullptr, &target);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: software_peer TRACE [RES_FOLDER [FONT_FILE]]\n");
    return 2;
  }
  std::string resFolder = argc > 2 ? argv[2] : "res";
  std::string fontFile = argc > 3 ? argv[3] : "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
  std::ifstream trace(argv[1]);
  if (!trace || SDL_Init(0) != 0 || TTF_Init() != 0) return 1;
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kPictureWidth, kPictureHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* atlasImage = SDL_LoadBMP((resFolder + "/image.bmp").c_str());
  if (!picture || !atlasImage) return 1;
  // Black is transparent, as the game loads its atlas.
  SDL_SetColorKey(atlasImage, SDL_TRUE, SDL_MapRGB(atlasImage->format, 0, 0, 0));
  Peer peer;
  peer.renderer = SDL_CreateSoftwareRenderer(picture);
  if (!peer.renderer) return 1;
  // SDL reads this hint when a texture is created, so it must be set before the atlas and the
  // texts are made.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  peer.atlas = SDL_CreateTextureFromSurface(peer.renderer, atlasImage);
  if (!peer.atlas) return 1;
  SDL_SetTextureBlendMode(peer.atlas, SDL_BLENDMODE_BLEND);
  for (int k = 0; k < 3; ++k) {
    peer.fonts[k] = TTF_OpenFont(fontFile.c_str(), kFontHeights[k]);
    if (!peer.fonts[k]) return 1;
  }
  TTF_SetFontStyle(peer.fonts[1], TTF_STYLE_BOLD);
  long frames = 0;
  std::string line;
  while (std::getline(trace, line)) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "frame") {
      // A frame is presented when the next one begins, so the first frame line presents nothing.
      // The call after the loop presents the last frame.
      if (frames++ > 0) SDL_RenderPresent(peer.renderer);
      SDL_SetRenderDrawColor(peer.renderer, 0, 0, 0, 255);
      SDL_RenderClear(peer.renderer);
    } else if (word == "sprite") {
      DrawSprite(peer, in);
    } else if (word == "text") {
      DrawText(peer, in);
    }
  }
  SDL_RenderPresent(peer.renderer);
  std::printf("%ld frames\n", frames);
  return 0;
}
