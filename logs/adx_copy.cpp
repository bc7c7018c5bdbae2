// ADX through expat: the parser reports where each element's tags begin and end in the bytes read, so
// an edit is spliced into the text as it stands and nothing is re-serialised.
#include "logs/adx_copy.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "logs/adi_grammar.h"

namespace {

constexpr std::size_t kReadSize = 1 << 16;
constexpr std::size_t kLongestValue =
    1024;  // of a field the fill reads; the rest of a longer one is not needed

class AdxCopier {
 public:
  explicit AdxCopier(AdifCopy& copy) : copy_(copy), parser_(XML_ParserCreate(nullptr)) {
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &AdxCopier::Start, &AdxCopier::End);
    XML_SetCharacterDataHandler(parser_, &AdxCopier::Text);
  }
  ~AdxCopier() { XML_ParserFree(parser_); }
  AdxCopier(const AdxCopier&) = delete;
  AdxCopier& operator=(const AdxCopier&) = delete;

  // Parses and copies one piece of the log; false (with `error` set) where it stops being XML.
  bool Feed(std::string_view bytes, bool last, std::string& error) {
    pending_.append(bytes);
    if (XML_Parse(parser_, bytes.data(), static_cast<int>(bytes.size()), last ? 1 : 0) == XML_STATUS_ERROR) {
      error = "not well-formed XML at line " + std::to_string(XML_GetCurrentLineNumber(parser_)) +
              ", column " + std::to_string(XML_GetCurrentColumnNumber(parser_)) + ": " +
              XML_ErrorString(XML_GetErrorCode(parser_)) + "; the rest is copied as it stands";
      WritePending(pending_.size());
      return false;
    }
    // Bytes before the record being read are final; a record beyond the limit is copied as it stands.
    if (!in_record_) {
      WritePending(pending_.size());
    } else if (record_begin_ > base_) {
      WritePending(static_cast<std::size_t>(record_begin_ - base_));
    } else if (pending_.size() > kLongestAdiRecord || too_long_) {
      if (!too_long_) copy_.handler().Unreadable(number_, {}, "the record is longer than 1 MiB");
      too_long_ = true;
      WritePending(pending_.size());
    }
    return true;
  }

 private:
  struct Field {
    std::string name;
    std::uint64_t begin = 0;          // the start tag's '<'
    std::uint64_t content_begin = 0;  // after the start tag
    std::uint64_t content_end = 0;    // the end tag's '<'
    std::uint64_t end = 0;            // after the end tag
    std::uint64_t gap_begin = 0;      // after the element before it (or the record's start tag)
    std::string value;
  };

  std::uint64_t Index() const { return static_cast<std::uint64_t>(XML_GetCurrentByteIndex(parser_)); }
  std::uint64_t Count() const { return static_cast<std::uint64_t>(XML_GetCurrentByteCount(parser_)); }
  std::string_view Bytes(std::uint64_t from, std::uint64_t to) const {
    // Offsets past base_ lie within pending_, so they fit its size type on every machine.
    return std::string_view(pending_).substr(static_cast<std::size_t>(from - base_),
                                             static_cast<std::size_t>(to - from));
  }

  void WritePending(std::size_t length) {
    copy_.Write(std::string_view(pending_).substr(0, length));
    pending_.erase(0, length);
    base_ += length;
  }

  static void Start(void* data, const XML_Char* name, const XML_Char**) {
    auto& self = *static_cast<AdxCopier*>(data);
    ++self.depth_;
    if (!self.in_record_) {
      if (SameAdifName(name, "RECORD")) {
        self.in_record_ = true;
        self.too_long_ = false;
        self.record_depth_ = self.depth_;
        self.record_begin_ = self.Index();
        self.fields_.clear();
        self.next_gap_ = self.Index() + self.Count();
        self.number_ = self.copy_.NextNumber();
      }
      return;
    }
    if (self.depth_ != self.record_depth_ + 1) return;
    Field& field = self.fields_.emplace_back();
    field.name = name;
    field.begin = self.Index();
    field.content_begin = field.begin + self.Count();
    field.gap_begin = self.next_gap_;
    self.reading_ = AdifNameOf(field.name) != AdifName::kOther;
  }

  static void Text(void* data, const XML_Char* text, int length) {
    auto& self = *static_cast<AdxCopier*>(data);
    if (!self.in_record_ || self.depth_ != self.record_depth_ + 1 || !self.reading_) return;
    std::string& value = self.fields_.back().value;
    value.append(text, std::min(static_cast<std::size_t>(length),
                                kLongestValue - std::min(kLongestValue, value.size())));
  }

  static void End(void* data, const XML_Char*) {
    auto& self = *static_cast<AdxCopier*>(data);
    const int depth = self.depth_--;
    if (!self.in_record_) return;
    if (depth == self.record_depth_ + 1) {
      Field& field = self.fields_.back();
      field.content_end = self.Index();
      field.end = field.content_end + self.Count();
      // An empty element <X/> has no end tag of its own.
      if (self.Count() == 0) field.content_begin = field.content_end = field.begin;
      self.next_gap_ = field.end;
      self.reading_ = false;
    } else if (depth == self.record_depth_) {
      self.in_record_ = false;
      const std::uint64_t end = self.Index() + self.Count();
      if (!self.too_long_) self.FinishRecord(end);
    }
  }

  // The record from record_begin_ to `end`, with the plan's fields in it.
  void FinishRecord(std::uint64_t end) {
    AdifRecordValues values;
    values.Clear();
    for (const Field& field : fields_)
      values.Note(field.name, field.value);
    const AdifEdit plan = copy_.handler().Record(number_, values);
    if (plan.empty()) return;  // copied with the bytes around it

    const Field* distance = nullptr;
    std::size_t lower_names = 0;
    for (const Field& field : fields_) {
      if (!distance && AdifNameOf(field.name) == AdifName::kDistance) distance = &field;
      lower_names += LowerCaseName(field.name) ? 1 : 0;
    }
    const bool lower = lower_names * 2 > fields_.size();
    std::string_view gap;
    if (!fields_.empty()) gap = Bytes(fields_.back().gap_begin, fields_.back().begin);
    if (!IsBlankText(gap)) gap = {};
    const auto element = [&](std::string_view name, const std::string& value) {
      return "<" + std::string(name) + ">" + value + "</" + std::string(name) + ">";
    };

    std::uint64_t position = base_;  // the bytes before the record too, when they are still here
    if (!plan.distance.empty() && distance) {
      if (distance->content_begin == distance->begin) {  // <DISTANCE/>
        copy_.Write(Bytes(position, distance->begin));
        copy_.Write(element(distance->name, plan.distance));
        position = distance->end;
      } else {
        copy_.Write(Bytes(position, distance->content_begin));
        copy_.Write(plan.distance);
        position = distance->content_end;
      }
    }
    // Added fields go after the record's last field, each with the blank text that stands before it.
    const std::uint64_t insert = fields_.empty() ? end : fields_.back().end;
    copy_.Write(Bytes(position, insert));
    if (!distance && !plan.distance.empty()) {
      copy_.Write(gap);
      copy_.Write(element(lower ? "distance" : "DISTANCE", plan.distance));
    }
    if (!plan.bearing.empty()) {
      copy_.Write(gap);
      copy_.Write(element(lower ? "ant_az" : "ANT_AZ", plan.bearing));
    }
    copy_.Write(Bytes(insert, end));
    pending_.erase(0, static_cast<std::size_t>(end - base_));
    base_ = end;
  }

  AdifCopy& copy_;
  XML_Parser parser_;
  std::string pending_;     // bytes read and not yet written
  std::uint64_t base_ = 0;  // the offset of pending_'s first byte in the log
  int depth_ = 0;
  bool in_record_ = false;
  bool too_long_ = false;
  bool reading_ = false;
  int record_depth_ = 0;
  std::uint64_t record_begin_ = 0;
  std::uint64_t next_gap_ = 0;
  std::size_t number_ = 0;
  std::vector<Field> fields_;
};

}  // namespace

int CopyAdx(std::FILE* in, std::string first, AdifCopy& copy, std::string& error) {
  AdxCopier copier(copy);
  std::string buffer = std::move(first);
  bool last = false;
  while (!last && !copy.failed()) {
    if (buffer.empty()) {
      buffer.resize(kReadSize);
      buffer.resize(std::fread(buffer.data(), 1, kReadSize, in));
    }
    last = buffer.empty() || std::feof(in) || std::ferror(in);
    if (!copier.Feed(buffer, last, error)) {
      // The rest as it stands.
      for (;;) {
        buffer.resize(kReadSize);
        buffer.resize(std::fread(buffer.data(), 1, kReadSize, in));
        if (buffer.empty()) break;
        copy.Write(buffer);
      }
      break;
    }
    buffer.clear();
  }
  return std::ferror(in) ? (errno != 0 ? errno : EIO) : 0;
}
