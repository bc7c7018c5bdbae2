/*
 * Keeps a grid of cells and a cursor that stays on it. Put acts on control bytes and hands the
 * rest to PutGlyph; both reach LineFeed, which scrolls at the bottom row.
 */
#include "console/screen.h"

#include <algorithm>

void Screen::Clear() {
  for (auto& line : cells_)
    line.fill(Cell{' ', bright_});
  column_ = 1;
  row_ = 1;
}

void Screen::MoveTo(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  column_ = column;
  row_ = row;
}

void Screen::ClearToLineEnd() {
  auto& line = cells_[row_ - 1];
  std::fill(line.begin() + (column_ - 1), line.end(), Cell{' ', bright_});
}

// The column is kept, so starting a new line takes 13 as well as 10.
void Screen::LineFeed() {
  if (row_ < kRows) {
    ++row_;
    return;
  }
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(Cell{' ', bright_});
}

void Screen::Put(std::uint8_t ch) {
  switch (ch) {
    case 7:
      ++bells_;
      return;
    case 8:
      if (column_ > 1) --column_;
      return;
    case 13:
      column_ = 1;
      return;
    case 10:
      LineFeed();
      return;
    default:
      PutGlyph(ch);
  }
}

void Screen::PutGlyph(std::uint8_t ch) {
  cells_[row_ - 1][column_ - 1] = Cell{ch, bright_};
  // The wrap is immediate: a glyph at column 80 of row 25 scrolls the screen at once.
  if (++column_ > kColumns) {
    column_ = 1;
    LineFeed();
  }
}

std::string Screen::RowText(int row) const {
  std::string text;
  for (const Cell& cell : cells_[row - 1])
    text.push_back(static_cast<char>(cell.ch));
  return text;
}
