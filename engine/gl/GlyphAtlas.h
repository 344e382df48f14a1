#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine::gl {

// Where a rasterised glyph sits in the atlas, and how it hangs off the pen.
struct AtlasGlyph {
  int page = -1;   // -1 for a glyph without ink (a space)
  int x = 0;       // pixels from the page's left
  int y = 0;       // pixels from the page's top
  int width = 0;   // pixels
  int height = 0;  // pixels
  int left = 0;    // pixels from the pen to the bitmap's left edge
  int top = 0;     // pixels from the baseline up to the bitmap's top edge
};

// Glyph bitmaps of every font and size, packed in shelves onto a fixed number of square RGBA
// pages (white, coverage in alpha, so the UI shader tints them like any sprite). Glyphs are
// added on demand and kept until their page is needed again: when every page is full, the page
// least recently drawn from is cleared and refilled. A page drawn from in the current frame is
// never cleared (its quads are already queued); when all of them are, the glyph is refused and
// the caller leaves it out. Each page keeps a small white block so flat quads can share a
// page's draw call with the text. No GL here: the UI renderer uploads dirty rows.
class GlyphAtlas {
 public:
  static constexpr int kDefaultPageSize = 1024;  // pixels a side
  static constexpr int kDefaultMaxPages = 4;

  struct Key {
    int font = 0;             // the renderer's id for a face at one pixel size
    std::uint32_t glyph = 0;  // glyph index in that face
    bool operator<(const Key& other) const {
      return font != other.font ? font < other.font : glyph < other.glyph;
    }
  };
  struct Page {
    std::vector<std::uint8_t> rgba;  // pageSize² × 4, top row first
    int dirtyTop = 0;                // rows [dirtyTop, dirtyBottom) changed since the upload
    int dirtyBottom = 0;
    std::uint64_t lastUsed = 0;  // frame it was last drawn from
    int shelfY = 0;              // top of the open shelf
    int shelfHeight = 0;
    int cursorX = 0;  // next free column on the open shelf
  };

  explicit GlyphAtlas(int pageSize = kDefaultPageSize, int maxPages = kDefaultMaxPages);

  // Starts a frame: pages drawn from before it may be cleared to make room.
  void BeginFrame() { ++frame_; }
  // The glyph, or null when it has not been added (or its page was cleared). Marks its page used.
  const AtlasGlyph* Find(const Key& key);
  // Copies a width × height coverage bitmap (one byte a pixel, `pitch` bytes a row) in. Null
  // when it cannot be placed: larger than a page, or every page in use this frame.
  const AtlasGlyph* Add(const Key& key, int width, int height, const std::uint8_t* coverage,
                        int pitch, int left, int top);
  // Marks a page as drawn from in this frame (a cached text layout that did not look up).
  void Touch(int page);

  int pageSize() const { return pageSize_; }
  int maxPages() const { return maxPages_; }
  int pageCount() const { return static_cast<int>(pages_.size()); }
  Page& page(int index) { return pages_[static_cast<std::size_t>(index)]; }
  std::size_t glyphCount() const { return glyphs_.size(); }
  // Rises whenever a page is cleared: layouts made before then must be made again.
  std::uint64_t generation() const { return generation_; }
  // Glyphs refused since the atlas was made (all pages busy, or too big).
  int refused() const { return refused_; }
  // A texture coordinate (0–1) inside every page's white block.
  std::array<float, 2> WhiteUv() const;

 private:
  bool Place(Page& page, int width, int height, int& x, int& y) const;
  void Clear(int index);
  static void MarkDirty(Page& page, int top, int bottom);

  int pageSize_;
  int maxPages_;
  std::vector<Page> pages_;
  std::map<Key, AtlasGlyph> glyphs_;
  std::uint64_t frame_ = 1;
  std::uint64_t generation_ = 0;
  int refused_ = 0;
};

}  // namespace engine::gl
