// The one global record through which every routine of the calculator exchanges its inputs and
// results. Routines take no arguments; the fields a routine leaves behind are its contract.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/exact_degrees.h"

struct StoredLocationRecord;

// A counted string of at most N characters: a store keeps only the first N.
template <std::size_t N>
class BoundedText {
 public:
  static constexpr std::size_t kCapacity = N;

  BoundedText() = default;
  BoundedText(std::string_view text) { *this = text; }  // NOLINT: stores read like plain assignments
  BoundedText& operator=(std::string_view text) {
    text_.assign(text.substr(0, N));
    return *this;
  }
  // Appends one character; returns false (and changes nothing) when the text is full.
  bool Append(char ch) {
    if (text_.size() >= N) return false;
    text_.push_back(ch);
    return true;
  }
  void Truncate(std::size_t length) {
    if (length < text_.size()) text_.resize(length);
  }
  void Clear() { text_.clear(); }

  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  char operator[](std::size_t i) const { return text_[i]; }
  char back() const { return text_.back(); }
  const std::string& str() const { return text_; }
  operator std::string_view() const { return text_; }  // NOLINT: read wherever a text is expected
  bool operator==(std::string_view other) const { return std::string_view(text_) == other; }

 private:
  std::string text_;
};

using FieldText = BoundedText<255>;
using GridText = BoundedText<6>;

struct CalcStateRecord {
  double Lat = 0.0;  // working latitude, degrees, North positive
  double Lon = 0.0;  // working longitude, degrees, West positive
  double Deg = 0.0;
  double Min = 0.0;
  double Sec = 0.0;
  std::uint8_t Choice = 0;  // the menu key of the flow in progress; ' ' during the first run
  std::uint8_t Key = 0;     // the last key an editor or prompt read; 27 means abandoned
  char LatHemi = 0;
  char LonHemi = 0;
  FieldText Field;
  GridText Grid;
  GridText GridA;
  GridText GridB;
  std::int16_t QthNo = 0;
  const StoredLocationRecord* StoreFile = nullptr;  // DB.DAT as read, while one use of it is in progress
  bool UseDms = false;
  bool InMinSec = false;
  bool IsLat = false;
  double Lat1 = 0.0;
  double Lon1 = 0.0;
  double Lat2 = 0.0;
  double Lon2 = 0.0;
  // The latitude and longitude as typed (West positive), exactly where the digits allow: option 5
  // decides the square's cells from them. Each is used only while Lat (Lon) is still the value it
  // was typed as.
  ExactDegrees LatTyped;
  ExactDegrees LonTyped;
};

extern CalcStateRecord CalcState;

// Puts every field back to its starting value (tests use it between cases).
void ResetCalcState();
