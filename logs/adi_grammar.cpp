#include "logs/adi_grammar.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::string_view kEndOfRecord = "<EOR>";
constexpr std::size_t kLongestName = 128;  // longer than any field name; a longer run is text
constexpr std::size_t kLongestLength = 9;  // digits of LEN, which keeps LEN within size_t
constexpr std::size_t kLongestType = 16;
constexpr std::size_t kReadSize = 1 << 16;

// Every byte but those that end a name or begin another tag, looked up rather than compared: most of
// a log's bytes go through here.
constexpr auto kNameChars = [] {
  std::array<bool, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = i != ':' && i != '>' && i != '<' && i != ' ' && i != '\t' && i != '\r' && i != '\n' && i != 0;
  return table;
}();

bool IsNameChar(char ch) {
  return kNameChars[static_cast<unsigned char>(ch)];
}

// The bytes below '?' that end a name, as bits: the others there (digits, most punctuation) do not.
constexpr std::uint64_t kNameEndsBelowQuery = [] {
  std::uint64_t bits = 0;
  for (unsigned ch = 0; ch < '?'; ++ch)
    if (!kNameChars[ch]) bits |= std::uint64_t{1} << ch;
  return bits;
}();

// The end of the name that begins at `from`: the first byte before `limit` that is no name byte, or
// `limit`. Every byte that ends a name lies below '?', and most names have no such byte: eight are
// looked at at once for one below it (the lowest one found is exact), which the bits above then judge
// as it stands in the word.
std::size_t NameEnd(std::string_view text, std::size_t from, std::size_t limit) {
#if defined(__SSE2__)
  // Sixteen at once where the processor has it: a byte at or above '?' is the greater of it and '?'.
  const __m128i query = _mm_set1_epi8('?');
  while (from + 16 <= limit) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    const unsigned at_or_above =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, query), bytes)));
    for (unsigned below = ~at_or_above & 0xFFFF; below != 0; below &= below - 1) {
      const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(below));
      if ((kNameEndsBelowQuery >> static_cast<unsigned char>(text[at])) & 1) return at;
    }
    from += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    while (from + 8 <= limit) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + from, 8);
      const std::uint64_t below = (word - kOnes * '?') & ~word & kHighs;
      if (below == 0) {
        from += 8;
        continue;
      }
      const int high_bit = std::countr_zero(below);  // the top bit of the byte found
      from += static_cast<std::size_t>(high_bit) / 8;
      const std::uint64_t byte = (word >> (high_bit - 7)) & 0xFF;
      if ((kNameEndsBelowQuery >> byte) & 1) return from;
      ++from;
    }
  }
  while (from < limit && IsNameChar(text[from]))
    ++from;
  return from;
}

// The first '<' at or after `from`, or npos. Most are a few bytes on, after a short value and a blank:
// the first 16 bytes are searched in place, at once where the processor can compare 16 bytes, else
// eight at a time (a '<' is a zero byte of the word XORed with '<'s, and the lowest one found is
// exact), the rest by memchr.
std::size_t NextTag(std::string_view text, std::size_t from) {
#if defined(__SSE2__)
  if (from + 16 <= text.size()) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    const unsigned found =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'))));
    if (found != 0) return from + static_cast<std::size_t>(std::countr_zero(found));
    return text.find('<', from + 16);
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    for (int word_count = 0; word_count < 2 && from + 8 <= text.size(); ++word_count, from += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + from, 8);
      word ^= kOnes * '<';
      const std::uint64_t zero = (word - kOnes) & ~word & kHighs;
      if (zero != 0) return from + static_cast<std::size_t>(std::countr_zero(zero)) / 8;
    }
  }
  return text.find('<', from);
}

// The bytes of a text below '?' (where a name may end) and those that are '<' (where a tag may begin),
// as bits of each 64 bytes from its start, found 16 bytes at a time where the processor can compare 16.
// The scan walks from field to field through these bits, so that what each step finds does not wait
// on a look at the bytes the step before has found; the bits of the next 64 bytes are found while the
// walk is still in these.
class ByteBits {
 public:
  explicit ByteBits(std::string_view text) : text_(text) {}

  // NameEnd(text, from, limit).
  std::size_t NameEnd(std::size_t from, std::size_t limit) {
    for (;;) {
      const Block* block = At(from);
      if (!block) return ::NameEnd(text_, from, limit);
      for (std::uint64_t below = block->below >> (from - block->begin); below != 0; below &= below - 1) {
        const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(below));
        if (at >= limit) return limit;
        if ((kNameEndsBelowQuery >> static_cast<unsigned char>(text_[at])) & 1) return at;
      }
      from = block->begin + 64;
      if (from >= limit) return limit;
    }
  }

  // NextTag(text, from).
  std::size_t NextTag(std::size_t from) {
    const Block* block = At(from);
    if (!block) return ::NextTag(text_, from);
    const std::uint64_t tags = block->tags >> (from - block->begin);
    if (tags != 0) return from + static_cast<std::size_t>(std::countr_zero(tags));
    return ::NextTag(text_, block->begin + 64);
  }

 private:
  struct Block {
    std::size_t begin = std::string_view::npos;
    std::uint64_t below = 0, tags = 0;
  };

  // The block that holds `at`, or null where it does not lie whole in the text.
  const Block* At([[maybe_unused]] std::size_t at) {
#if defined(__SSE2__)
    const std::size_t begin = at & ~std::size_t{63};
    if (begin == current_.begin) return &current_;
    if (begin + 64 > text_.size()) return nullptr;
    if (begin == next_.begin)
      current_ = next_;
    else
      Fill(current_, begin);
    if (begin + 128 <= text_.size()) Fill(next_, begin + 64);
    return &current_;
#else
    return nullptr;
#endif
  }

#if defined(__SSE2__)
  void Fill(Block& block, std::size_t begin) const {
    const __m128i query = _mm_set1_epi8('?'), tag = _mm_set1_epi8('<');
    block.begin = begin;
    block.below = block.tags = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_.data() + begin + 16 * k));
      const auto at_or_above =
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, query), bytes)));
      block.below |= static_cast<std::uint64_t>(~at_or_above & 0xFFFF) << (16 * k);
      block.tags |= static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, tag))) << (16 * k);
    }
  }
#endif

  std::string_view text_;
  Block current_, next_;
};

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

constexpr std::string_view kTooLong = "the record is longer than 1 MiB";

// The first <EOR> (any case) whose '<' lies in [from, before), or npos; it must lie whole in `text`.
std::size_t FindEndOfRecord(std::string_view text, std::size_t from, std::size_t before) {
  for (std::size_t i = text.find('<', from); i < before && i != std::string_view::npos;
       i = text.find('<', i + 1))
    if (SameAdifName(text.substr(i, kEndOfRecord.size()), kEndOfRecord)) return i;
  return std::string_view::npos;
}

enum class FieldEnd { kYes, kNo, kNeedMore };

// Whether a value ending at `at` ends where a field may: blank text, then '<'. Not past a record's
// longest length, so a runaway length is told at once rather than read up to the limit.
FieldEnd EndsAField(std::string_view text, std::size_t at) {
  if (at >= kLongestAdiRecord) return FieldEnd::kNo;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (text[i] == '<') return FieldEnd::kYes;
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') return FieldEnd::kNo;
  }
  return FieldEnd::kNeedMore;
}

// The first <EOR>, or with `header_allowed` <EOH>, that begins in `text` (`header`: which), or npos.
std::size_t FindEndTag(std::string_view text, bool header_allowed, bool& header) {
  for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
    const std::string_view tag = text.substr(i, kEndOfRecord.size());
    header = header_allowed && SameAdifName(tag, "<EOH>");
    if (header || SameAdifName(tag, kEndOfRecord)) return i;
  }
  return std::string_view::npos;
}

AdiScan Bad(std::size_t length, std::string_view fault, std::string_view field = {}) {
  AdiScan scan;
  scan.result = AdiScanResult::kBad;
  scan.length = length;
  scan.fault = fault;
  scan.fault_field = field;
  return scan;
}

AdiScan NeedMore() {
  return AdiScan{};
}

// A bad record from a fault at `from` to the next <EOR>, or to the end of the data.
AdiScan BadThroughEnd(std::string_view text, bool at_end, std::size_t from, std::string_view fault,
                      std::string_view field) {
  const std::size_t eor = FindEndOfRecord(text, from, text.size());
  if (eor != std::string_view::npos && eor + kEndOfRecord.size() <= text.size())
    return Bad(eor + kEndOfRecord.size(), fault, field);
  return at_end ? Bad(text.size(), fault, field) : NeedMore();
}

}  // namespace

AdiScan ScanAdiRecord(std::string_view text, bool at_end, bool header_allowed, std::vector<AdiField>& fields,
                      const AdifNameSet& names) {
  fields.clear();
  ByteBits bits(text);
  std::size_t i = 0;
  // The '<' found while looking into the last value, when it lies past it: where the next tag begins,
  // so that the bytes between fields are not searched a second time.
  std::size_t next_tag = std::string_view::npos;
  bool next_tag_known = false;
  for (;;) {
    i = next_tag_known ? next_tag : text.find('<', i);
    next_tag_known = false;
    if (i == std::string_view::npos) {
      if (!at_end) return NeedMore();
      if (fields.empty()) return AdiScan{AdiScanResult::kTrailer, text.size(), 0, {}, {}};
      return Bad(text.size(), "the record has no <EOR>");
    }
    const std::size_t tag = i;
    std::size_t j = bits.NameEnd(tag + 1, std::min(text.size(), tag + kLongestName + 1));
    if (j == text.size()) {
      if (!at_end) return NeedMore();
      i = j;  // an unfinished tag at the end is text
      continue;
    }
    const std::string_view name(text.data() + tag + 1, j - tag - 1);
    if (name.empty() || j - tag > kLongestName || (text[j] != ':' && text[j] != '>')) {
      i = tag + 1;  // not a tag: text between fields
      continue;
    }
    if (text[j] == '>') {
      AdiScanResult end = AdiScanResult::kNeedMore;
      if (SameAdifName(name, "EOR")) end = AdiScanResult::kRecord;
      if (header_allowed && SameAdifName(name, "EOH")) end = AdiScanResult::kHeader;
      if (end == AdiScanResult::kNeedMore) {
        i = j + 1;  // a tag without a length is text between fields
        continue;
      }
      return AdiScan{end, j + 1, tag, {}, {}};
    }
    // <NAME:LEN[:TYPE]>, LEN read as its digits are found.
    const std::size_t length_begin = ++j;
    std::size_t length = 0;
    const std::size_t length_limit = std::min(text.size(), length_begin + kLongestLength + 1);
    // Most lengths have one digit or two: both read at once, the second taken or not without a branch.
    if (j + 2 <= length_limit && IsDigit(text[j])) {
      const auto first = static_cast<std::size_t>(text[j] - '0');
      const bool second = IsDigit(text[j + 1]);
      length = second ? first * 10 + static_cast<std::size_t>(text[j + 1] - '0') : first;
      j += second ? 2 : 1;
    }
    while (j < length_limit && IsDigit(text[j]))
      length = length * 10 + static_cast<std::size_t>(text[j++] - '0');
    if (j == text.size() && !at_end) return NeedMore();
    const std::size_t length_end = j;
    const std::size_t digits = j - length_begin;
    if (digits == 0 || digits > kLongestLength || j == text.size() || (text[j] != ':' && text[j] != '>'))
      return BadThroughEnd(text, at_end, tag + 1, "the field's length is not a number", name);
    if (text[j] == ':') {
      const std::size_t type_begin = ++j;
      while (j < text.size() && j - type_begin <= kLongestType && IsNameChar(text[j]))
        ++j;
      if (j == text.size() && !at_end) return NeedMore();
      if (j == text.size() || text[j] != '>')
        return BadThroughEnd(text, at_end, tag + 1, "the field's tag is not closed", name);
    }
    const std::size_t value_begin = j + 1;
    const std::size_t value_end = value_begin + length;
    // The first '<' from the value on: most often the next field's, past the value; one inside the value
    // may begin an <EOR>.
    const std::size_t first_tag = bits.NextTag(value_begin);
    // An <EOR> that begins inside the value is data when the length ends the value where a field may
    // end (blank text, then a tag): a comment may quote a record. Elsewhere the length is wrong, runs
    // past the record's end and would swallow the next one: the record is bad through that <EOR>, and
    // the next record is read from there.
    const std::size_t eor =
        first_tag < value_end ? FindEndOfRecord(text, first_tag, value_end) : std::string_view::npos;
    if (eor != std::string_view::npos && eor + kEndOfRecord.size() <= text.size()) {
      const FieldEnd end = EndsAField(text, value_end);
      if (end == FieldEnd::kNeedMore && !at_end) return NeedMore();
      if (end != FieldEnd::kYes)
        return Bad(eor + kEndOfRecord.size(), "the field's length runs past the end of the record", name);
    }
    if (value_end + kEndOfRecord.size() - 1 > text.size()) {
      if (!at_end) return NeedMore();
      if (value_end > text.size())
        return Bad(text.size(), "the field's length runs past the end of the log", name);
    }
    // The value lies whole in the text now.
    fields.push_back(AdiField{name, std::string_view(text.data() + value_begin, length), tag, length_begin,
                              length_end, value_begin, names.Of(name)});
    i = value_end;
    next_tag_known = first_tag >= value_end;
    next_tag = first_tag;
  }
}

AdiReader::AdiReader(std::FILE* file, std::string_view first, const AdifNameSet& names)
    : file_(file),
      names_(names),
      buffer_(std::make_unique_for_overwrite<char[]>(first.size() + kReadSize)),
      size_(first.size()),
      capacity_(first.size() + kReadSize) {
  if (!first.empty()) std::memcpy(buffer_.get(), first.data(), first.size());
}

bool AdiReader::ReadMore() {
  if (at_end_) return false;
  if (before_move_) before_move_();
  if (start_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + start_, size_ - start_);
    size_ -= start_;
    start_ = 0;
  }
  if (capacity_ - size_ < kReadSize) {
    // Grown by doubling, up to a record's longest and a read; what is not yet read into stays untouched.
    const std::size_t capacity = std::max(capacity_ * 2, size_ + kReadSize);
    std::unique_ptr<char[]> bigger = std::make_unique_for_overwrite<char[]>(capacity);
    std::memcpy(bigger.get(), buffer_.get(), size_);
    buffer_ = std::move(bigger);
    capacity_ = capacity;
  }
  const std::size_t got = std::fread(buffer_.get() + size_, 1, kReadSize, file_);
  size_ += got;
  if (got < kReadSize) {
    if (std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
    at_end_ = true;
  }
  return true;
}

bool AdiReader::Next(AdiUnit& unit) {
  unit.more = false;
  unit.fields.clear();
  unit.fault = unit.fault_field = {};
  for (;;) {
    const std::string_view rest = Buffered().substr(start_);
    if (skipping_) {
      // The rest of a unit too long to read, in pieces, through its <EOR>; the first unit may be a
      // header, ended by an <EOH> before any <EOR>.
      bool header = false;
      const std::size_t end = FindEndTag(rest, header_allowed_, header);
      if (end == std::string_view::npos || end + kEndOfRecord.size() > rest.size()) {
        if (!at_end_ && rest.size() < kReadSize) {
          ReadMore();
          continue;
        }
        // Keep the bytes that may begin an end tag for the next piece.
        const std::size_t keep = at_end_ ? 0 : std::min(rest.size(), kEndOfRecord.size() - 1);
        unit.text = rest.substr(0, rest.size() - keep);
        unit.more = !at_end_;
        unit.result = unit.more ? AdiScanResult::kNeedMore : AdiScanResult::kBad;
        if (!unit.more) unit.fault = kTooLong;
        skipping_ = unit.more;
        header_allowed_ = header_allowed_ && unit.more;
        start_ += unit.text.size();
        if (!unit.text.empty() || unit.more) return true;
        // An empty last piece: the unit's end is the piece before, which went on; say so here.
        unit.result = AdiScanResult::kBad;
        return true;
      }
      unit.result = header ? AdiScanResult::kHeader : AdiScanResult::kBad;
      if (!header) unit.fault = kTooLong;
      unit.text = rest.substr(0, end + kEndOfRecord.size());
      start_ += unit.text.size();
      skipping_ = false;
      header_allowed_ = false;
      return true;
    }
    if (rest.empty() && at_end_) return false;
    const AdiScan scan = ScanAdiRecord(rest, at_end_, header_allowed_, unit.fields, names_);
    if (scan.result == AdiScanResult::kNeedMore) {
      if (rest.size() < kLongestAdiRecord && ReadMore()) continue;
      if (!at_end_) {
        // Too long to read: copied as it stands, in pieces, the last of which says what it was.
        unit.fields.clear();
        unit.result = AdiScanResult::kNeedMore;
        unit.text = rest;
        unit.more = true;
        skipping_ = true;
        start_ = size_;
        return true;
      }
      continue;  // at the end now: scanned again as the end of the data
    }
    if (scan.result == AdiScanResult::kRecord || scan.result == AdiScanResult::kBad) header_allowed_ = false;
    unit.result = scan.result;
    unit.text = rest.substr(0, scan.length);
    unit.end_tag = scan.end_tag;
    unit.fault = scan.fault;
    unit.fault_field = scan.fault_field;
    start_ += scan.length;
    return true;
  }
}
