// The 80x25 text screen as plain data: the one place where the console's character semantics live.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct Cell {
  std::uint8_t ch = ' ';  // a code page 437 byte
  bool bright = false;    // the intensity bit of the cell's attribute
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  // Positions are (column, row), both counted from 1.
  void Clear();
  void MoveTo(int column, int row);  // ignored when off the screen
  void ClearToLineEnd();
  void Put(std::uint8_t ch);       // one character with the console's control semantics (7, 8, 10, 13)
  void PutGlyph(std::uint8_t ch);  // one character shown as its glyph, whatever its code
  void SetBright(bool bright) { bright_ = bright; }

  int column() const { return column_; }
  int row() const { return row_; }
  bool bright() const { return bright_; }
  const Cell& At(int column, int row) const { return cells_[row - 1][column - 1]; }
  int bells() const { return bells_; }  // beeps sounded so far
  std::string RowText(int row) const;   // the raw bytes of one row, 80 of them

 private:
  void LineFeed();

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int column_ = 1;
  int row_ = 1;
  bool bright_ = false;
  int bells_ = 0;
};
