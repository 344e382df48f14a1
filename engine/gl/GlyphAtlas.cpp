#include "engine/gl/GlyphAtlas.h"

#include <algorithm>

namespace engine::gl {

namespace {

constexpr int kWhiteSide = 4;  // pixels: wide enough that linear filtering stays inside it
constexpr int kPadding = 1;    // empty pixels around each glyph, so filtering never bleeds

}  // namespace

GlyphAtlas::GlyphAtlas(int pageSize, int maxPages)
    : pageSize_(std::max(pageSize, 16)), maxPages_(std::max(maxPages, 1)) {
  // The first page is there from the start: flat quads need its white block before any text.
  pages_.emplace_back();
  Clear(0);
}

std::array<float, 2> GlyphAtlas::WhiteUv() const {
  // The corner between the block's middle texels: linear filtering reads only white there.
  const float c = static_cast<float>(kWhiteSide) * 0.5F / static_cast<float>(pageSize_);
  return {c, c};
}

void GlyphAtlas::MarkDirty(Page& page, int top, int bottom) {
  if (page.dirtyTop >= page.dirtyBottom) {
    page.dirtyTop = top;
    page.dirtyBottom = bottom;
  } else {
    page.dirtyTop = std::min(page.dirtyTop, top);
    page.dirtyBottom = std::max(page.dirtyBottom, bottom);
  }
}

void GlyphAtlas::Clear(int index) {
  Page& p = pages_[static_cast<std::size_t>(index)];
  const auto side = static_cast<std::size_t>(pageSize_);
  p.rgba.assign(side * side * 4, 0);
  for (int y = 0; y < kWhiteSide; ++y) {
    for (int x = 0; x < kWhiteSide; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x)) * 4;
      std::fill_n(p.rgba.begin() + static_cast<std::ptrdiff_t>(i), 4, std::uint8_t{255});
    }
  }
  // The white block opens the first shelf.
  p.shelfY = 0;
  p.shelfHeight = kWhiteSide + kPadding;
  p.cursorX = kWhiteSide + kPadding;
  p.dirtyTop = 0;
  p.dirtyBottom = pageSize_;
  for (auto it = glyphs_.begin(); it != glyphs_.end();) {
    it = it->second.page == index ? glyphs_.erase(it) : std::next(it);
  }
}

bool GlyphAtlas::Place(Page& page, int width, int height, int& x, int& y) const {
  const int w = width + kPadding;
  const int h = height + kPadding;
  if (w > pageSize_ || h > pageSize_) return false;
  if (page.cursorX + w <= pageSize_ && page.shelfY + h <= pageSize_) {
    // The open shelf is the lowest one, so it may grow to a taller glyph.
    page.shelfHeight = std::max(page.shelfHeight, h);
  } else {
    const int nextY = page.shelfY + page.shelfHeight;
    if (nextY + h > pageSize_) return false;
    page.shelfY = nextY;
    page.shelfHeight = h;
    page.cursorX = 0;
  }
  x = page.cursorX;
  y = page.shelfY;
  page.cursorX += w;
  return true;
}

const AtlasGlyph* GlyphAtlas::Find(const Key& key) {
  const auto it = glyphs_.find(key);
  if (it == glyphs_.end()) return nullptr;
  if (it->second.page >= 0) Touch(it->second.page);
  return &it->second;
}

void GlyphAtlas::Touch(int page) {
  if (page >= 0 && page < pageCount()) pages_[static_cast<std::size_t>(page)].lastUsed = frame_;
}

const AtlasGlyph* GlyphAtlas::Add(const Key& key, int width, int height,
                                  const std::uint8_t* coverage, int pitch, int left, int top) {
  AtlasGlyph glyph;
  glyph.left = left;
  glyph.top = top;
  if (width <= 0 || height <= 0 || coverage == nullptr) {
    return &(glyphs_[key] = glyph);  // no ink: nothing to store but the bearing
  }
  if (width + kPadding > pageSize_ || height + kPadding > pageSize_) {
    ++refused_;
    return nullptr;
  }
  int page = -1;
  int x = 0;
  int y = 0;
  // The newest page first: older ones are full or nearly.
  for (int i = pageCount() - 1; i >= 0 && page < 0; --i) {
    if (Place(pages_[static_cast<std::size_t>(i)], width, height, x, y)) page = i;
  }
  if (page < 0 && pageCount() < maxPages_) {
    pages_.emplace_back();
    page = pageCount() - 1;
    Clear(page);
    Place(pages_.back(), width, height, x, y);
  }
  if (page < 0) {
    // Full: the page least recently drawn from, if not in this frame, is emptied for reuse.
    int oldest = -1;
    for (int i = 0; i < pageCount(); ++i) {
      const Page& p = pages_[static_cast<std::size_t>(i)];
      if (p.lastUsed < frame_ &&
          (oldest < 0 || p.lastUsed < pages_[static_cast<std::size_t>(oldest)].lastUsed)) {
        oldest = i;
      }
    }
    if (oldest < 0) {
      ++refused_;
      return nullptr;
    }
    Clear(oldest);
    ++generation_;
    page = oldest;
    Place(pages_[static_cast<std::size_t>(page)], width, height, x, y);
  }
  Page& p = pages_[static_cast<std::size_t>(page)];
  const auto side = static_cast<std::size_t>(pageSize_);
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* src = coverage + static_cast<std::ptrdiff_t>(row) * pitch;
    std::uint8_t* dst =
        p.rgba.data() +
        (static_cast<std::size_t>(y + row) * side + static_cast<std::size_t>(x)) * 4;
    for (int col = 0; col < width; ++col) {
      dst[0] = 255;
      dst[1] = 255;
      dst[2] = 255;
      dst[3] = src[col];
      dst += 4;
    }
  }
  MarkDirty(p, y, y + height);
  p.lastUsed = frame_;
  glyph.page = page;
  glyph.x = x;
  glyph.y = y;
  glyph.width = width;
  glyph.height = height;
  return &(glyphs_[key] = glyph);
}

}  // namespace engine::gl
