// Draws the game's atlas (image.bmp, 256 x 256, 24-bit) and the window icon
// (icon_pixels.inc, 32 x 32 and 16 x 16 ARGB) into the folder given as the
// only argument (default res/). Every picture is drawn here from named
// shapes or character grids, so it can be edited; the output is the same
// bytes on every run.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/binary_file.h"
#include "tools/raster.h"

using raster::Image;
using raster::Mask;
using raster::Rgb;
using Points = std::vector<std::pair<double, double>>;

namespace {

// One palette for every picture.
constexpr Rgb kOutline = 0x181010;
constexpr Rgb kBrickDeep = 0x74281A;
constexpr Rgb kBrickShade = 0x963422;
constexpr Rgb kBrick = 0xB8472C;
constexpr Rgb kBrickLight = 0xD0643C;
constexpr Rgb kBrickTopFace = 0xDC8058;
constexpr Rgb kBrickTopLight = 0xECA070;
constexpr Rgb kCrack = 0x3E1610;
constexpr Rgb kMortar = 0xE6D6BC;
constexpr Rgb kCream = 0xFFF2D4;
constexpr Rgb kDust[4] = {0xFBF8F0, 0xEDE6D8, 0xDAD0BE, 0xC2B6A0};
constexpr Rgb kWhite = 0xFFFFFF;
constexpr Rgb kLightGrey = 0xCFD0D8;
constexpr Rgb kGrassTip = 0x9CE060;
constexpr Rgb kGrassLight = 0x70C64A;
constexpr Rgb kGrass = 0x4EA83A;
constexpr Rgb kGrassDark = 0x3A8A30;
constexpr Rgb kGrassDeep = 0x2A6424;
constexpr Rgb kEarthLight = 0xA06C40;
constexpr Rgb kEarth = 0x8A5A34;
constexpr Rgb kEarthDark = 0x6C4228;
constexpr Rgb kEarthDeep = 0x54321E;
constexpr Rgb kPebble = 0xB8A07C;
constexpr Rgb kPebbleShade = 0x7E6A50;
constexpr Rgb kSkin = 0xF2C08C;
constexpr Rgb kSkinShade = 0xC8885C;
constexpr Rgb kShirt = 0xF2EEE6;
constexpr Rgb kShirtShade = 0xBEB8AE;
constexpr Rgb kOveralls = 0x3A62C4;
constexpr Rgb kOverallsShade = 0x2A4690;
constexpr Rgb kBoots = 0x5C3A22;
constexpr Rgb kHat = 0xF4C430;
constexpr Rgb kHatLight = 0xFFE680;
constexpr Rgb kHatShade = 0xC89A18;
constexpr Rgb kTitleShadow = 0x2C3C70;

// ---------------------------------------------------------------- bricks

// The brick stands in its 30 x 30 square as a chunky block seen from the
// side and a little from above: top face rows 5..11, front face 12..28.
// Its low bottom edge lets the brick the thrower holds sit on his hands.
constexpr int kBrickLeft = 1, kBrickTopRow = 5, kBrickWidth = 28, kBrickHeight = 24;
constexpr int kFaceEdgeRow = 12;

struct Crack {
  int stage;  // first picture (impact count) that shows it
  Points path;
};

const std::vector<Crack> kCracks = {
    {1, {{18, 6}, {19, 9}, {17, 11}}},
    {2, {{9, 27}, {10, 24}, {8, 21}, {10, 18}}},
    {3, {{22, 13}, {23, 16}, {21, 19}, {24, 22}, {23, 25}}},
    {4, {{17, 11}, {16, 14}, {18, 17}, {15, 20}}},
    {4, {{3, 8}, {6, 10}, {7, 13}}},
    {5, {{27, 8}, {25, 10}, {24, 13}}},
    {5, {{15, 20}, {13, 23}, {14, 27}}},
    {6, {{10, 18}, {13, 16}, {16, 14}}},
    {6, {{24, 22}, {27, 21}}},
};

struct Chip {
  int stage;
  Points corner;  // polygon cut out of the brick
};

const std::vector<Chip> kChips = {
    {3, {{25.5, 4}, {30, 4}, {30, 8.5}}},
    {5, {{0, 24.5}, {4.5, 30}, {0, 30}}},
    {6, {{0, 4}, {7.5, 4}, {0, 10.5}}},
    {6, {{20, 30}, {24, 26.5}, {27, 30}}},
};

Rgb BrickFill(int x, int y) {
  if (y < kFaceEdgeRow) {
    if (y == kBrickTopRow + 1) return kBrickTopLight;
    // Three holes of a perforated clay brick.
    for (int hole : {5, 13, 21}) {
      const int dx = x - hole;
      if (dx < 0 || dx > 3) continue;
      if (y == 8) return (dx == 0 || dx == 3) ? kBrickShade : kBrickDeep;
      if (y == 9 && dx > 0 && dx < 3) return kBrickShade;
    }
    return kBrickTopFace;
  }
  if (y == kFaceEdgeRow) return kBrickShade;
  if (x == kBrickLeft + 1) return kBrickLight;
  if (y >= kBrickTopRow + kBrickHeight - 3) return kBrickShade;
  // A sparse clay grain, the same in every picture.
  const uint32_t h = raster::Hash(x, y, 7) % 23;
  if (h == 0) return kBrickLight;
  if (h == 1) return kBrickShade;
  return kBrick;
}

Mask BrickMask(int stage, int size) {
  Mask m(size, size);
  raster::AddRect(m, kBrickLeft, kBrickTopRow, kBrickWidth, kBrickHeight);
  for (auto [x, y] : {std::pair{kBrickLeft, kBrickTopRow},
                      {kBrickLeft + kBrickWidth - 1, kBrickTopRow},
                      {kBrickLeft, kBrickTopRow + kBrickHeight - 1},
                      {kBrickLeft + kBrickWidth - 1, kBrickTopRow + kBrickHeight - 1}})
    m.Put(x, y, false);
  for (const Chip& chip : kChips)
    if (chip.stage <= stage) raster::AddPolygon(m, chip.corner, false);
  return m;
}

// A brick after `stage` impacts (0 = whole), in the 30 x 30 square at (ox, oy).
void DrawBrick(Image& img, int ox, int oy, int stage, int size = 30) {
  const Mask m = BrickMask(stage, size);
  raster::Paint(img, ox, oy, m, BrickFill, kOutline);
  Image cracks(size, size);
  for (const Crack& c : kCracks) {
    if (c.stage > stage) continue;
    for (size_t i = 0; i + 1 < c.path.size(); ++i)
      raster::Line(cracks, int(c.path[i].first), int(c.path[i].second), int(c.path[i + 1].first),
                   int(c.path[i + 1].second), kCrack);
  }
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (cracks.At(x, y) != raster::kEmpty && m.Has(x, y) && !raster::OnEdge(m, x, y)) {
        img.Set(ox + x, oy + y, kCrack);
        // A lit lip under the crack gives it depth.
        if (m.Has(x, y + 1) && !raster::OnEdge(m, x, y + 1) && cracks.At(x, y + 1) == raster::kEmpty)
          img.Set(ox + x, oy + y + 1, y + 1 < kFaceEdgeRow ? kBrickTopLight : kBrickLight);
      }
}

// A broken piece: top face colours above `faceRow`, front face below.
void DrawPiece(Image& img, int ox, int oy, int size, const Points& outline, double faceRow) {
  Mask m(size, size);
  raster::AddPolygon(m, outline);
  raster::Paint(
      img, ox, oy, m,
      [faceRow](int x, int y) {
        if (y + 0.5 < faceRow - 1) return kBrickTopFace;
        if (y + 0.5 < faceRow) return kBrickShade;
        return raster::Hash(x, y, 11) % 9 == 0 ? kBrickLight : kBrick;
      },
      kOutline);
}

// The fragment: a chunk of brick inside its 14 x 14 square, one pixel of
// black all round so that it stays clean when drawn turned.
void DrawFragment(Image& img, int ox, int oy) {
  DrawPiece(img, ox, oy, 14, {{2, 3.5}, {7, 1.5}, {12.5, 3}, {12.5, 9}, {9, 12.5}, {3, 12}, {1.5, 7}}, 6);
  img.Set(ox + 8, oy + 8, kCrack);
  img.Set(ox + 9, oy + 9, kCrack);
}

// The brick on the frame it breaks: it flies apart into pieces, the top-left
// one being the fragment that keeps flying.
void DrawBurst(Image& img, int ox, int oy) {
  for (auto [x, y] : {std::pair{15, 12}, {13, 16}, {16, 15}, {12, 19}, {19, 13}, {27, 13}, {2, 15}})
    img.Set(ox + x, oy + y, kDust[2]);
  DrawFragment(img, ox, oy);
  DrawPiece(img, ox, oy, 30, {{17, 4}, {24, 1.5}, {28.5, 5}, {27, 11}, {19, 11.5}}, 5.5);
  DrawPiece(img, ox, oy, 30, {{1.5, 19}, {8, 16.5}, {12, 21}, {10, 28.5}, {3, 27}}, 19.5);
  DrawPiece(img, ox, oy, 30, {{16, 16}, {26, 15}, {28.5, 22}, {24, 28.5}, {15, 26}}, 18.5);
}

// ---------------------------------------------------------------- dust puff

// A round cloud of dust in four light tones, lit from the top left. The game
// grows it to 2.25 times and fades it, so the edge is a mid tone rather than
// an outline.
void DrawPuff(Image& img, int ox, int oy) {
  struct Blob {
    double x, y, r;
  };
  const Blob blobs[] = {{15, 16, 8.5}, {9, 13, 6}, {21, 12, 6.5}, {10.5, 20.5, 6}, {20, 20.5, 6.5}, {15, 9, 5.5}};
  constexpr int kBayer[2][2] = {{0, 2}, {3, 1}};
  Mask m(30, 30);
  for (const Blob& b : blobs) raster::AddDisc(m, b.x, b.y, b.r);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      if (!m.Has(x, y)) continue;
      if (raster::OnEdge(m, x, y)) {
        img.Set(ox + x, oy + y, kDust[3]);
        continue;
      }
      // Shade by the most lit blob covering the pixel: 0 facing the light, 1 away.
      double best = 1.0;
      for (const Blob& b : blobs) {
        const double dx = x + 0.5 - b.x, dy = y + 0.5 - b.y;
        if (dx * dx + dy * dy > b.r * b.r) continue;
        best = std::min(best, 0.5 + 0.5 * (dx + dy) * 0.7071 / b.r);
      }
      const int tone = std::clamp(int(best * 4.0 + (kBayer[y & 1][x & 1] - 1.5) * 0.25), 0, 3);
      img.Set(ox + x, oy + y, kDust[tone]);
    }
}

// ---------------------------------------------------------------- cursor, arrow

// A crosshair whose centre pixel (16, 16) is the hot spot: white ring and
// ticks with a dark outline, readable over sky and ground.
void DrawCursor(Image& img, int ox, int oy) {
  Mask core(32, 32);
  core.Apply([](double x, double y) {
    const double dx = x - 16.5, dy = y - 16.5, d2 = dx * dx + dy * dy;
    const bool ring = d2 >= 5.4 * 5.4 && d2 <= 6.6 * 6.6;
    const bool tick = (dx == 0 && dy * dy >= 9 && dy * dy <= 100) || (dy == 0 && dx * dx >= 9 && dx * dx <= 100);
    return ring || tick || d2 == 0;
  });
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      if (core.Has(x, y)) {
        img.Set(ox + x, oy + y, kWhite);
        continue;
      }
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
          if (core.Has(x + i, y + j)) img.Set(ox + x, oy + y, kOutline);
    }
}

// Points up with its tip at the top middle (between columns 7 and 8, where
// the game turns it); light so that the game's tint gives its colour.
void DrawArrow(Image& img, int ox, int oy) {
  Mask m(16, 32);
  raster::AddPolygon(m, {{8, 0.5}, {15, 12.5}, {10.5, 12.5}, {10.5, 30.5}, {5.5, 30.5}, {5.5, 12.5}, {1, 12.5}});
  // Mirror the left half, so that pixels on the slanted edges match exactly.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 8; ++x) m.Put(15 - x, y, m.Has(x, y));
  // clang-format off
  raster::Paint(img, ox, oy, m, [](int x, int) { return x < 8 ? kWhite : kLightGrey; }, kOutline);
  // clang-format on
}

// ---------------------------------------------------------------- ground

// Earth and grass, 32 x 32, repeating seamlessly to the side. Tufts stand
// against the sky at the top; objects at rest stand on the grass around row
// 12; a bank of earth with pebbles shows below row 23.
void DrawGround(Image& img, int ox, int oy) {
  // Wavy course of the darker earth layer, one entry per column, cyclic.
  constexpr int kStratum[32] = {27, 27, 28, 28, 28, 27, 27, 26, 26, 26, 27, 27, 28, 29, 29, 28,
                                28, 27, 27, 27, 26, 26, 27, 28, 28, 28, 27, 26, 26, 26, 27, 27};
  for (int x = 0; x < 32; ++x) {
    // Grass tufts: a blade height per column, grouped in clumps.
    const int blade = int(raster::Hash(x / 3, 0, 1) % 3) + int(raster::Hash(x, 0, 2) % 2);
    for (int y = 4 - blade; y <= 4; ++y) img.Set(ox + x, oy + y, y == 4 - blade ? kGrassTip : kGrassLight);
    for (int y = 5; y < 32; ++y) {
      Rgb c;
      const uint32_t h = raster::Hash(x, y, 3);
      if (y < 22) {
        c = y < 9 ? kGrassLight : (y < 18 ? kGrass : kGrassDark);
        if (h % 11 == 0) c = kGrassDark;
        if (h % 13 == 0 && y < 20) c = kGrassLight;
        if (h % 17 == 0 && y < 12) c = kGrassTip;
      } else if (y == 22) {
        c = kGrassDeep;
      } else if (y == 23) {
        c = h % 3 == 0 ? kGrassDeep : kEarthDark;
      } else if (y >= 30) {
        c = h % 5 == 0 ? kEarthDark : kEarthDeep;
      } else if (y == kStratum[x] || y == kStratum[x] + 1) {
        c = kEarthDark;
      } else {
        c = y == 24 ? kEarthLight : kEarth;
        if (h % 9 == 0) c = kEarthDark;
        if (h % 14 == 1) c = kEarthLight;
      }
      img.Set(ox + x, oy + y, c);
    }
  }
  // Pebbles, placed so that none crosses the tile's sides.
  struct Pebble {
    int x, y, w;
  };
  for (const Pebble& p : {Pebble{4, 25, 3}, Pebble{13, 28, 2}, Pebble{21, 24, 3}, Pebble{27, 29, 2}}) {
    img.FillRect(ox + p.x, oy + p.y, p.w, 1, kPebble);
    img.FillRect(ox + p.x, oy + p.y + 1, p.w, 1, kPebbleShade);
  }
}

// ---------------------------------------------------------------- thrower

struct Point {
  double x, y;
};

// A pose of the thrower in his 48 x 48 square, facing right.
struct Pose {
  Point head;
  Point neck, hip;
  Point backElbow, backHand, frontElbow, frontHand;
  Point backKnee, backFoot, frontKnee, frontFoot;
};

void Limb(Image& img, int ox, int oy, Point a, Point b, double r, Rgb fill) {
  Mask m(48, 48);
  raster::AddCapsule(m, a.x, a.y, b.x, b.y, r);
  raster::PaintSolid(img, ox, oy, m, fill, kOutline);
}

void Boot(Image& img, int ox, int oy, Point foot) {
  Mask m(48, 48);
  raster::AddCapsule(m, foot.x - 1, foot.y, foot.x + 3, foot.y, 2.2);
  raster::PaintSolid(img, ox, oy, m, kBoots, kOutline);
}

void Arm(Image& img, int ox, int oy, Point shoulder, Point elbow, Point hand, bool back) {
  Limb(img, ox, oy, shoulder, elbow, 2.4, back ? kShirtShade : kShirt);
  Limb(img, ox, oy, elbow, hand, 2.1, back ? kSkinShade : kSkin);
  Mask m(48, 48);
  raster::AddDisc(m, hand.x, hand.y, 2.6);
  raster::PaintSolid(img, ox, oy, m, back ? kSkinShade : kSkin, kOutline);
}

void DrawThrower(Image& img, int ox, int oy, const Pose& p) {
  const Point backShoulder{p.neck.x - 2.5, p.neck.y + 1.5};
  const Point frontShoulder{p.neck.x + 2.5, p.neck.y + 1.5};
  const Point backHip{p.hip.x - 2, p.hip.y + 1}, frontHip{p.hip.x + 2, p.hip.y + 1};

  Arm(img, ox, oy, backShoulder, p.backElbow, p.backHand, true);
  Limb(img, ox, oy, backHip, p.backKnee, 2.6, kOverallsShade);
  Limb(img, ox, oy, p.backKnee, p.backFoot, 2.4, kOverallsShade);
  Boot(img, ox, oy, p.backFoot);

  // Body: white shirt at the shoulders, blue overalls below.
  Mask body(48, 48);
  raster::AddCapsule(body, p.neck.x, p.neck.y + 2, p.hip.x, p.hip.y, 5.2);
  const double shirtUntil = p.neck.y + 4.5;
  raster::Paint(
      img, ox, oy, body, [shirtUntil](int, int y) { return y + 0.5 < shirtUntil ? kShirt : kOveralls; }, kOutline);
  // A strap button of the overalls.
  img.Set(ox + int(p.neck.x + 2.5), oy + int(shirtUntil + 1), kHat);

  Limb(img, ox, oy, frontHip, p.frontKnee, 2.6, kOveralls);
  Limb(img, ox, oy, p.frontKnee, p.frontFoot, 2.4, kOveralls);
  Boot(img, ox, oy, p.frontFoot);

  // Head with a yellow hard hat, face to the right.
  Mask head(48, 48);
  raster::AddDisc(head, p.head.x, p.head.y, 5.4);
  raster::PaintSolid(img, ox, oy, head, kSkin, kOutline);
  Mask hat(48, 48);
  hat.Apply([&](double x, double y) {
    const double dx = x - p.head.x, dy = y - (p.head.y - 1);
    return (dy <= 0 && dx * dx + dy * dy <= 5.8 * 5.8) || (dy > 0 && dy < 1.6 && dx > -6.5 && dx < 7.8);
  });
  raster::Paint(
      img, ox, oy, hat,
      [&](int x, int y) {
        if (y + 0.5 > p.head.y - 1) return kHatShade;
        return (x + 0.5 < p.head.x - 1 && y + 0.5 < p.head.y - 3) ? kHatLight : kHat;
      },
      kOutline);
  const int eyeX = ox + int(p.head.x + 2.5), eyeY = oy + int(p.head.y + 1);
  img.Set(eyeX, eyeY, kOutline);
  img.Set(eyeX, eyeY + 1, kOutline);
  img.Set(ox + int(p.head.x + 1.5), oy + int(p.head.y + 3.5), kSkinShade);

  Arm(img, ox, oy, frontShoulder, p.frontElbow, p.frontHand, false);
}

// Ready: upright, the brick held overhead on both hands (the game draws the
// brick at (2, -30) relative to this square, i.e. its bottom edge just above).
// clang-format off
const Pose kReady = {{17, 11}, {17, 17}, {17, 30}, {9, 11}, {8, 2.5}, {25, 11}, {26, 2.5},
                     {14, 38}, {13, 45}, {21, 38}, {22, 45}};
// Winding, two frames: leaning back and crouching, the second a little
// further, with the hands one pixel left as the game moves the brick.
const Pose kWindingA = {{15, 12}, {15, 18}, {17, 30}, {8, 12}, {8, 2.5}, {24, 12}, {26, 2.5},
                        {12, 38}, {11, 45}, {22, 37}, {24, 45}};
const Pose kWindingB = {{14, 13}, {14, 19}, {17, 31}, {7, 12}, {7, 2.5}, {23, 13}, {25, 2.5},
                        {11, 39}, {10, 45}, {23, 38}, {25, 45}};
// Released: thrown forward, arms reaching after the brick, a step forward.
const Pose kReleased = {{25, 13}, {22, 19}, {18, 31}, {29, 17}, {36, 13}, {30, 14}, {38, 9},
                        {14, 39}, {10, 45}, {25, 38}, {29, 45}};
// clang-format on

// ---------------------------------------------------------------- title

// Katakana drawn as thick strokes in a 38 x 40 box per letter: ゾ ル ベ ナ.
struct Letter {
  std::vector<Points> strokes;
  std::vector<Points> dakuten;
};

const Letter kTitleLetters[4] = {
    {{{{6, 9}, {11, 20}}, {{30, 7}, {29, 17}, {22, 28}, {9, 37}}}, {{{30, 0}, {32, 5}}, {{35.5, 0}, {37.5, 5}}}},
    {{{{12, 5}, {12, 22}, {10, 30}, {4, 37}}, {{23, 4}, {23, 33}, {29, 30}, {35, 24}}}, {}},
    {{{{3, 26}, {11, 15}, {35, 36}}}, {{{26, 6}, {28, 11}}, {{31.5, 5}, {33.5, 10}}}},
    {{{{3, 15}, {35, 15}}, {{21, 3}, {21, 23}, {17, 31}, {8, 37}}}, {}},
};

// Brick courses laid in title coordinates: 3-pixel bricks rows, 1-pixel
// mortar, 8-pixel bricks staggered by half a brick.
Rgb BrickWork(int x, int y, int course, int length, uint32_t salt) {
  const int row = y / course, inRow = y % course;
  if (inRow == course - 1) return kMortar;
  const int shifted = x + (row % 2) * (length / 2);
  if (shifted % length == length - 1) return kMortar;
  const uint32_t h = raster::Hash(shifted / length, row, salt) % 4;
  const Rgb base = h == 0 ? kBrickLight : (h == 1 ? kBrickShade : kBrick);
  return inRow == 0 ? (base == kBrickShade ? kBrick : kBrickTopFace) : base;
}

// A 5 x 7 pixel face for the name in Latin letters.
const std::vector<std::string_view>& SmallGlyph(char c) {
  static const std::vector<std::string_view> kZ = {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"};
  static const std::vector<std::string_view> kO = {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."};
  static const std::vector<std::string_view> kR = {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"};
  static const std::vector<std::string_view> kB = {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."};
  static const std::vector<std::string_view> kE = {"#####", "#....", "#....", "####.", "#....", "#....", "#####"};
  static const std::vector<std::string_view> kN = {"#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"};
  static const std::vector<std::string_view> kA = {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
  // clang-format off
  switch (c) {
    case 'Z': return kZ;
    case 'O': return kO;
    case 'R': return kR;
    case 'B': return kB;
    case 'E': return kE;
    case 'N': return kN;
    default: return kA;
  }
  // clang-format on
}

void DrawTitle(Image& img, int ox, int oy) {
  constexpr int kW = 160, kH = 112;
  constexpr int kLetterTop = 6, kLetterStep = 38, kLetterLeft = 4;
  constexpr double kStroke = 3.9;

  Mask letters(kW, kH), dakuten(kW, kH);
  for (int i = 0; i < 4; ++i) {
    const double lx = kLetterLeft + kLetterStep * i;
    auto place = [&](const Points& stroke) {
      Points p;
      for (auto [x, y] : stroke) p.push_back({lx + x, kLetterTop + 2 + y});
      return p;
    };
    for (const Points& s : kTitleLetters[i].strokes) raster::AddStroke(letters, place(s), kStroke);
    for (const Points& s : kTitleLetters[i].dakuten) raster::AddStroke(dakuten, place(s), 2.1);
  }

  // A low wall of bricks under the name.
  constexpr int kWallLeft = 14, kWallTop = 60, kWallWidth = 132, kWallHeight = 21;
  Mask wall(kW, kH);
  raster::AddRect(wall, kWallLeft, kWallTop, kWallWidth, kWallHeight);

  // Drop shadow of everything, down and to the right, then an outer dark rim.
  Mask all(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) all.Put(x, y, letters.Has(x, y) || dakuten.Has(x, y) || wall.Has(x, y));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (all.Has(x - 3, y - 3)) img.Set(ox + x, oy + y, kTitleShadow);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (!all.Has(x, y) && (all.Has(x - 1, y) || all.Has(x + 1, y) || all.Has(x, y - 1) || all.Has(x, y + 1)))
        img.Set(ox + x, oy + y, kOutline);

  // clang-format off
  raster::Paint(img, ox, oy, wall, [](int x, int y) { return BrickWork(x, y - 1, 7, 14, 5); }, kOutline);
  // clang-format on
  raster::Paint(
      img, ox, oy, letters,
      [&](int x, int y) {
        // A lit top edge on each stroke, then brick courses.
        if (!letters.Has(x, y - 2)) return kBrickTopLight;
        return BrickWork(x, y, 4, 8, 9);
      },
      kOutline);
  // clang-format off
  raster::Paint(img, ox, oy, dakuten, [](int, int) { return kCream; }, kOutline);
  // clang-format on

  // The name in small letters on the wall's cap stone.
  const char* name = "ZORBENA";
  constexpr int kGlyphStep = 8, kNameWidth = 7 * kGlyphStep - 3;
  const int nameLeft = kWallLeft + (kWallWidth - kNameWidth) / 2;
  const int nameTop = kWallTop + kWallHeight + 6;
  Mask text(kW, kH);
  for (int i = 0; name[i]; ++i) {
    const auto& glyph = SmallGlyph(name[i]);
    for (int gy = 0; gy < 7; ++gy)
      for (int gx = 0; gx < 5; ++gx)
        if (glyph[size_t(gy)][size_t(gx)] == '#') text.Put(nameLeft + i * kGlyphStep + gx, nameTop + gy, true);
  }
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (text.Has(x, y)) {
        img.Set(ox + x, oy + y, kCream);
      } else {
        for (int j = -1; j <= 1; ++j)
          for (int i = -1; i <= 1; ++i)
            if (text.Has(x + i, y + j)) img.Set(ox + x, oy + y, kOutline);
      }
    }
}

// ---------------------------------------------------------------- atlas

Image DrawAtlas() {
  Image atlas(256, 256);
  for (int n = 0; n <= 6; ++n) DrawBrick(atlas, 32 * n + 1, 1, n);
  DrawBurst(atlas, 225, 1);
  DrawPuff(atlas, 225, 33);
  DrawCursor(atlas, 0, 64);
  DrawTitle(atlas, 64, 64);
  DrawArrow(atlas, 240, 64);
  // The white block that solid fills stretch, around the pixel (1, 129).
  atlas.FillRect(0, 128, 4, 4, kWhite);
  DrawGround(atlas, 32, 128);
  DrawThrower(atlas, 0, 176, kReady);
  DrawThrower(atlas, 48, 176, kWindingA);
  DrawThrower(atlas, 96, 176, kWindingB);
  DrawThrower(atlas, 144, 176, kReleased);
  return atlas;
}

// 24-bit BMP, rows bottom-up, each row a multiple of 4 bytes.
binary::Bytes EncodeBmp(const Image& img) {
  const uint32_t rowBytes = (uint32_t(img.width) * 3 + 3) & ~3u;
  const uint32_t dataBytes = rowBytes * uint32_t(img.height);
  binary::Bytes out;
  out.push_back('B');
  out.push_back('M');
  binary::Put32(out, 54 + dataBytes);
  binary::Put32(out, 0);
  binary::Put32(out, 54);
  binary::Put32(out, 40);
  binary::Put32(out, uint32_t(img.width));
  binary::Put32(out, uint32_t(img.height));
  binary::Put16(out, 1);
  binary::Put16(out, 24);
  binary::Put32(out, 0);  // no compression
  binary::Put32(out, dataBytes);
  binary::Put32(out, 2835);  // 72 dpi
  binary::Put32(out, 2835);
  binary::Put32(out, 0);
  binary::Put32(out, 0);
  for (int y = img.height - 1; y >= 0; --y) {
    const size_t rowStart = out.size();
    for (int x = 0; x < img.width; ++x) {
      const Rgb c = img.At(x, y);
      out.push_back(uint8_t(c));
      out.push_back(uint8_t(c >> 8));
      out.push_back(uint8_t(c >> 16));
    }
    out.resize(rowStart + rowBytes, 0);
  }
  return out;
}

// ---------------------------------------------------------------- icon

Image DrawIcon32() {
  Image icon(32, 32);
  DrawBrick(icon, 1, 1, 0, 30);
  return icon;
}

Image DrawIcon16() {
  Image icon(16, 16);
  raster::PaintGrid(icon, 0, 0,
                    {
                        "................",
                        "................",
                        "................",
                        ".OOOOOOOOOOOOOO.",
                        "OhhhhhhhhhhhhhhO",
                        "OtddtttddtttddtO",
                        "OttttttttttttttO",
                        "OssssssssssssssO",
                        "OlbbbbbbbbbbbbbO",
                        "OlbbbbbbbbbbbbbO",
                        "OlbbbbbbbbbbbbbO",
                        "OlbbbbbbbbbbbbbO",
                        "OkkkkkkkkkkkkkkO",
                        ".OOOOOOOOOOOOOO.",
                        "................",
                        "................",
                    },
                    // clang-format off
                    {{'O', kOutline}, {'h', kBrickTopLight}, {'t', kBrickTopFace}, {'d', kBrickDeep},
                     {'s', kBrickShade}, {'l', kBrickLight}, {'b', kBrick}, {'k', kBrickShade}});
  // clang-format on
  return icon;
}

// Empty pixels become transparent, everything else opaque.
void PutIconArray(std::string& out, const char* name, int size, const Image& icon) {
  char line[64];
  std::snprintf(line, sizeof line, "constexpr uint32_t %s[%d * %d] = {\n", name, size, size);
  out += line;
  for (int y = 0; y < size; ++y) {
    out += "   ";
    for (int x = 0; x < size; ++x) {
      const Rgb c = icon.At(x, y);
      std::snprintf(line, sizeof line, " 0x%08X,", c == raster::kEmpty ? 0u : 0xFF000000u | c);
      out += line;
    }
    out += "\n";
  }
  out += "};\n";
}

std::string EncodeIcons() {
  std::string out = "// generated by tools/make_atlas\n";
  PutIconArray(out, "kIcon32Pixels", 32, DrawIcon32());
  PutIconArray(out, "kIcon16Pixels", 16, DrawIcon16());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = binary::OutputFolder(argc, argv);
  const std::string icons = EncodeIcons();
  const bool ok = binary::WriteFile(folder + "image.bmp", EncodeBmp(DrawAtlas())) &&
                  binary::WriteFile(folder + "icon_pixels.inc", binary::Bytes(icons.begin(), icons.end()));
  return ok ? 0 : 1;
}
