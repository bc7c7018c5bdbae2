// The integer arithmetic behind fixed-point text in the x87 build: a value's exact bits, the integer
// its text shows (value times ten to the decimals, rounded as FixedText rounds), and that integer's
// digits. Shared by number_text.cpp and the inline writing of TextAssembly, which a batch's result lines
// go through eight numbers at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fixed_digits {

// Room for a fast fixed-point text: up to 20 digits, the sign and the point, and the padding to a width
// of at most 40.
constexpr int kFastTextRoom = 64;

#if !GRIDCALC_SOFT_EXTENDED

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kTenTo17 = 100000000000000000ull;
constexpr std::uint64_t kTenTo18 = 1000000000000000000ull;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// base^0 to base^(N-1), each exact in T for the tables below.
template <typename T, std::size_t N>
constexpr std::array<T, N> PowersOf(T base) {
  std::array<T, N> powers{};
  T power = 1;
  for (T& p : powers) {
    p = power;
    power *= base;
  }
  return powers;
}

constexpr auto kPowersOfFive = PowersOf<std::uint64_t, 21>(5);
constexpr auto kTenPowers = PowersOf<std::uint64_t, 19>(10);

// A finite nonzero value as m * 2^(e - 64) exactly, m with its top bit set, and its sign.
struct BinaryValue {
  std::uint64_t m = 0;
  int binary_exponent = 0;  // |value| in [2^(e-1), 2^e)
  bool negative = false;
};

// A double's own bits: no x87 arithmetic at all. Zero and subnormals give m = 0.
inline BinaryValue BitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  BinaryValue binary;
  binary.negative = (bits >> 63) != 0;
  const int biased = static_cast<int>(bits >> 52) & 0x7FF;
  if (biased == 0) return binary;
  binary.m = ((bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52)) << 11;
  binary.binary_exponent = biased - 1022;
  return binary;
}

// The x87 bytes of a long double: the 64-bit significand with its leading bit and a biased exponent.
// Read from where the value already is in memory: a copy just stored by the FPU and read back at once
// waits for the store.
inline BinaryValue BitsOf(const long double& value) {
  BinaryValue binary;
  std::uint16_t biased = 0;
  std::memcpy(&binary.m, &value, sizeof binary.m);
  std::memcpy(&biased, reinterpret_cast<const unsigned char*>(&value) + sizeof binary.m, sizeof biased);
  binary.negative = (biased & 0x8000) != 0;
  binary.binary_exponent = (biased & 0x7FFF) - 16382;
  return binary;
}

// The digits of an integer below 10^18.
inline int DigitCount(std::uint64_t k) {
  int count = 1;
  while (count < 19 && k >= kTenPowers[count])
    ++count;
  return count;
}

// The integer K that FixedText writes, straight from value * 10^decimals = m * 5^decimals * 2^-shift,
// exact in Int: with W its integer part of n <= 17 digits, halves up on the 18-digit string give W + 1
// exactly when the remainder reaches a half, except just below a half, where the digit string's own
// rounding (to within half a unit of its 18th digit, 10^(n-18) of a unit of W) may reach the half.
// That band, taken wider at 8^(n-18), is left to the digit string; so is everything outside the range.
template <typename Int>
[[gnu::always_inline]] inline bool RoundedScaled(Int scaled, int shift, std::uint64_t& k) {
  const Int whole = scaled >> shift;
  if (whole == 0 || whole >= kTenTo17) return false;
  const Int rest = scaled & ((Int{1} << shift) - 1);
  const Int half = Int{1} << (shift - 1);
  k = static_cast<std::uint64_t>(whole);
  if (rest >= half) {
    ++k;
    return true;
  }
  // Well below the half, the band of a W under 10^14 (at most 2^-12 of a unit) is not reached either:
  // no digit count needed.
  const Int below = half - rest;
  if (below > (half >> 11) && k < kTenPowers[14]) return true;
  const int band_shift = shift - 3 * (18 - DigitCount(k));
  return below > (band_shift > 0 ? Int{1} << band_shift : Int{1});
}

[[gnu::always_inline]] inline bool DirectFixed(const BinaryValue& binary, int decimals, std::uint64_t& k) {
  const std::uint64_t m = binary.m;
  const int shift = 64 - binary.binary_exponent - decimals;
  if ((m >> 63) == 0 || decimals > 18 || shift < 4 || shift > 120) return false;
  // A double's 53 bits times 5^4 or less fit in 64: the coordinates, distances and bearings of a line.
  if ((m & 0x7FF) == 0 && decimals <= 4 && shift >= 15 && shift <= 74)
    return RoundedScaled((m >> 11) * kPowersOfFive[decimals], shift - 11, k);
  return RoundedScaled(static_cast<Wide>(m) * kPowersOfFive[decimals], shift, k);
}

// The text of an integer k below 10^8 with `decimals` of its digits after the point, padded to `width`
// and signed, written at `at`; the end is returned. Eight bytes past the end may be written.
// `kDecimals`, when not -1, is `decimals` known where it is called, so that only the work those
// decimals need is left in the code.
template <int kDecimals = -1>
[[gnu::always_inline]] inline char* EightDigitsText(std::uint64_t k, int run_decimals, bool negative,
                                                    int width, char* at) {
  const int decimals = kDecimals >= 0 ? kDecimals : run_decimals;
  // Two halves of four, each two pairs, none waiting on another, gathered in one register (the first
  // digit in the lowest byte: x87 machines are little endian), then the whole part and the decimals
  // each stored as eight bytes shifted into place (the bytes past them are overwritten or lie beyond
  // the end returned). Digits stored piece by piece and read back as eight bytes would wait for the
  // stores.
  const auto high = static_cast<std::uint32_t>(k / 10000);
  const auto low = static_cast<std::uint32_t>(k % 10000);
  const auto pair = [](std::uint32_t two) {
    std::uint16_t bytes = 0;
    std::memcpy(&bytes, kDigitPairs + 2 * two, 2);
    return std::uint64_t{bytes};
  };
  const std::uint64_t digits =
      pair(high / 100) | pair(high % 100) << 16 | pair(low / 100) << 32 | pair(low % 100) << 48;
  // Counted, not searched: a loop over the zeros mispredicts its end. With the decimals known, the
  // digits they show anyway need no count.
  int length = 0;
  if constexpr (kDecimals >= 0) {
    length = kDecimals + 1;
    for (int power = kDecimals + 1; power < 8; ++power)
      length += k >= kTenPowers[static_cast<std::size_t>(power)] ? 1 : 0;
  } else {
    const int count = 1 + (k >= 10) + (k >= 100) + (k >= 1000) + (k >= 10000) + (k >= 100000) +
                      (k >= 1000000) + (k >= 10000000);
    length = count > decimals + 1 ? count : decimals + 1;
  }
  const int shown = length + (negative ? 1 : 0) + (decimals > 0 ? 1 : 0);
  for (int pad = shown; pad < width; ++pad)
    *at++ = ' ';
  if (negative) *at++ = '-';
  const std::uint64_t whole = digits >> (8 * (8 - length));
  std::memcpy(at, &whole, 8);
  at += length - decimals;
  if (decimals > 0) {
    *at++ = '.';
    const std::uint64_t fraction = digits >> (8 * (8 - decimals));
    std::memcpy(at, &fraction, 8);
    at += decimals;
  }
  return at;
}

// FixedText(value, 1, kDecimals) at `out` (kFastTextRoom bytes) for the usual numbers of a result line,
// those DirectFixed rounds whose integer has at most eight digits: the end, or nullptr for any other
// value, which FixedText's own way then writes.
template <int kDecimals, typename Real>
[[gnu::always_inline]] inline char* ShortFixedChars(const Real& value, char* out) {
  static_assert(kDecimals >= 0 && kDecimals < 8);
  const BinaryValue binary = BitsOf(value);
  std::uint64_t k = 0;
  if (!DirectFixed(binary, kDecimals, k) || k >= 100000000) return nullptr;
  return EightDigitsText<kDecimals>(k, kDecimals, binary.negative, 1, out);
}

#endif

}  // namespace fixed_digits
