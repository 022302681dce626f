/*
 * Follows GDI handles through their life: CreateFontA records a description, FindGdiObject looks
 * it up by handle, and DeleteObject removes it, except for stock objects, which stay. Failures of
 * a call can be set up in advance through the fault helpers.
 */
#include <gtest/gtest.h>

#include "platform/gdi_font.h"
#include "platform/shift_jis_literal.h"
#include "platform/testing/fault.h"
#include "platform/win32/gdi_object.h"

namespace {

class GdiObjects : public testing::Test {
 protected:
  // Faults outlive the test that sets them, so one not used up would strike a later test.
  void TearDown() override { fault::ClearAll(); }
};

HFONT MakeFont(int height, int weight, const char* face) {
  return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

TEST_F(GdiObjects, FontRecordsItsDescription) {
  HFONT font = MakeFont(16, FW_BOLD, "ＭＳ ゴシック"_sjis);
  const GdiObject* object = FindGdiObject(font);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->kind, GdiKind::Font);
  EXPECT_FALSE(object->stock);
  EXPECT_EQ(object->font.height, 16);
  EXPECT_EQ(object->font.weight, FW_BOLD);
  EXPECT_EQ(object->font.charSet, SHIFTJIS_CHARSET);
  EXPECT_EQ(object->font.quality, ANTIALIASED_QUALITY);
  EXPECT_EQ(object->font.faceName, "ＭＳ ゴシック"_sjis);
  EXPECT_EQ(DeleteObject(font), TRUE);
}

TEST_F(GdiObjects, NullFaceNameIsRecordedEmpty) {
  HFONT font = MakeFont(12, 0, nullptr);
  ASSERT_NE(FindGdiObject(font), nullptr);
  EXPECT_EQ(FindGdiObject(font)->font.faceName, "");
  DeleteObject(font);
}

TEST_F(GdiObjects, DeletedFontIsGoneAndASecondDeleteIsRefused) {
  HFONT font = MakeFont(12, 0, "ＭＳ ゴシック"_sjis);
  EXPECT_EQ(DeleteObject(font), TRUE);
  EXPECT_EQ(FindGdiObject(font), nullptr);
  // The stale handle is now refused by lookup, just as null is.
  EXPECT_EQ(DeleteObject(font), FALSE);
  EXPECT_EQ(DeleteObject(nullptr), FALSE);
}

TEST_F(GdiObjects, StockBlackBrushIsPermanent) {
  HGDIOBJ brush = GetStockObject(BLACK_BRUSH);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(GetStockObject(BLACK_BRUSH), brush);
  // Deleting a stock object reports success yet changes nothing: the lookup below still finds it.
  EXPECT_EQ(DeleteObject(brush), TRUE);
  const GdiObject* object = FindGdiObject(brush);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->kind, GdiKind::Brush);
  EXPECT_TRUE(object->stock);
  EXPECT_EQ(object->brushColour, 0xFF000000u);
  EXPECT_EQ(GetStockObject(-1), nullptr);
}

TEST_F(GdiObjects, CreateFontCanBeMadeToFail) {
  // The count of 1 covers the next call only, so the second MakeFont succeeds.
  fault::Fail("CreateFontA", 1);
  EXPECT_EQ(MakeFont(12, 0, "ＭＳ ゴシック"_sjis), nullptr);
  HFONT font = MakeFont(12, 0, "ＭＳ ゴシック"_sjis);
  EXPECT_NE(font, nullptr);
  DeleteObject(font);
}

}  // namespace
