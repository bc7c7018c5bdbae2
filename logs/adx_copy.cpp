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
// Deeper than any ADX log nests: expat keeps every open element, so a document nested millions deep
// would take its size many times over.
constexpr int kDeepest = 1000;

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
      const std::string where = " at line " + std::to_string(XML_GetCurrentLineNumber(parser_)) +
                                ", column " + std::to_string(XML_GetCurrentColumnNumber(parser_));
      error = too_deep_ ? "nested more than " + std::to_string(kDeepest) + " elements deep" + where
                        : "not well-formed XML" + where + ": " + XML_ErrorString(XML_GetErrorCode(parser_));
      error += "; the rest is copied as it stands";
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
  // Where a field's tags lie in the log.
  struct Place {
    std::uint64_t begin = 0;          // the start tag's '<'
    std::uint64_t content_begin = 0;  // after the start tag
    std::uint64_t content_end = 0;    // the end tag's '<'
    std::uint64_t end = 0;            // after the end tag
    std::uint64_t gap_begin = 0;      // after the element before it (or the record's start tag)
  };
  // A field the fill reads: the first of each name only, so a record of any number of fields takes
  // the same memory.
  struct Field {
    std::string name;
    Place place;
    std::string value;
  };

  std::uint64_t Index() const { return static_cast<std::uint64_t>(XML_GetCurrentByteIndex(parser_)); }
  std::uint64_t Count() const { return static_cast<std::uint64_t>(XML_GetCurrentByteCount(parser_)); }
  // Whether the element being started comes from an entity: its event then lies at the reference
  // ('&'), not at a tag of its own.
  bool FromEntity() const {
    int offset = 0, size = 0;
    const char* context = XML_GetInputContext(parser_, &offset, &size);
    return context != nullptr && offset < size && context[offset] == '&';
  }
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
    if (++self.depth_ > kDeepest) {
      self.too_deep_ = true;
      XML_StopParser(self.parser_, XML_FALSE);
      return;
    }
    if (!self.in_record_) {
      if (SameAdifName(name, "RECORD")) {
        self.in_record_ = true;
        self.too_long_ = false;
        self.from_entity_ = self.FromEntity();
        self.record_depth_ = self.depth_;
        self.record_begin_ = self.Index();
        self.fields_.clear();
        self.fields_.reserve(static_cast<std::size_t>(AdifName::kOther));  // reading_ stays good
        self.field_count_ = self.lower_names_ = 0;
        self.last_ = Place();
        self.content_begin_ = self.next_gap_ = self.Index() + self.Count();
        self.number_ = self.copy_.NextNumber();
      }
      return;
    }
    // An element that an entity brings has no bytes of its own in the log to splice at.
    if (self.FromEntity()) self.from_entity_ = true;
    if (self.depth_ != self.record_depth_ + 1 || self.too_long_) return;
    ++self.field_count_;
    self.lower_names_ += LowerCaseName(name) ? 1 : 0;
    self.last_.begin = self.Index();
    self.last_.content_begin = self.last_.begin + self.Count();
    self.last_.gap_begin = self.next_gap_;
    self.reading_ = nullptr;
    const AdifName known = AdifNameOf(name);
    if (known == AdifName::kOther) return;
    for (const Field& field : self.fields_)
      if (AdifNameOf(field.name) == known) return;
    Field& field = self.fields_.emplace_back();
    field.name = name;
    self.reading_ = &field;
  }

  static void Text(void* data, const XML_Char* text, int length) {
    auto& self = *static_cast<AdxCopier*>(data);
    if (!self.in_record_ || self.depth_ != self.record_depth_ + 1 || !self.reading_) return;
    std::string& value = self.reading_->value;
    value.append(text, std::min(static_cast<std::size_t>(length),
                                kLongestValue - std::min(kLongestValue, value.size())));
  }

  static void End(void* data, const XML_Char*) {
    auto& self = *static_cast<AdxCopier*>(data);
    const int depth = self.depth_--;
    if (!self.in_record_) return;
    if (depth == self.record_depth_ + 1) {
      if (self.too_long_) return;
      Place& place = self.last_;
      place.content_end = self.Index();
      place.end = place.content_end + self.Count();
      // An empty element <X/> has no end tag of its own.
      if (self.Count() == 0) place.content_begin = place.content_end = place.begin;
      self.next_gap_ = place.end;
      if (self.reading_) self.reading_->place = place;
      self.reading_ = nullptr;
    } else if (depth == self.record_depth_) {
      self.in_record_ = false;
      const std::uint64_t end = self.Index() + self.Count();
      if (self.too_long_) return;
      if (self.from_entity_) {
        self.copy_.handler().Unreadable(self.number_, {}, "the record comes from an entity reference");
        return;
      }
      // <RECORD/> has no inside to add a field to.
      self.FinishRecord(end, self.Count() == 0);
    }
  }

  // The record from record_begin_ to `end`, with the plan's fields in it.
  void FinishRecord(std::uint64_t end, bool empty_element) {
    AdifRecordValues values;
    values.Clear();
    for (const Field& field : fields_)
      values.Note(field.name, field.value);
    const AdifEdit plan = copy_.handler().Record(number_, values);
    if (plan.empty() || empty_element) return;  // copied with the bytes around it

    const Field* distance = nullptr;
    for (const Field& field : fields_)
      if (AdifNameOf(field.name) == AdifName::kDistance) distance = &field;
    const bool lower = lower_names_ * 2 > field_count_;
    std::string_view gap;
    if (field_count_ > 0) gap = Bytes(last_.gap_begin, last_.begin);
    if (!IsBlankText(gap)) gap = {};
    const auto element = [&](std::string_view name, const std::string& value) {
      return "<" + std::string(name) + ">" + value + "</" + std::string(name) + ">";
    };

    std::uint64_t position = base_;  // the bytes before the record too, when they are still here
    if (!plan.distance.empty() && distance) {
      const Place& place = distance->place;
      if (place.content_begin == place.begin) {  // <DISTANCE/>
        copy_.Write(Bytes(position, place.begin));
        copy_.Write(element(distance->name, plan.distance));
        position = place.end;
      } else {
        copy_.Write(Bytes(position, place.content_begin));
        copy_.Write(plan.distance);
        position = place.content_end;
      }
    }
    // Added fields go after the record's last field, each with the blank text that stands before it.
    const std::uint64_t insert = field_count_ == 0 ? content_begin_ : last_.end;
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
  bool too_deep_ = false;
  bool in_record_ = false;
  bool too_long_ = false;
  bool from_entity_ = false;
  int record_depth_ = 0;
  std::uint64_t record_begin_ = 0;
  std::uint64_t content_begin_ = 0;  // after the record's start tag
  std::uint64_t next_gap_ = 0;
  std::size_t number_ = 0;
  std::vector<Field> fields_;  // the fields the fill reads, at most one of each name
  Field* reading_ = nullptr;   // the one whose text is being read
  Place last_;                 // the record's last field so far
  std::size_t field_count_ = 0, lower_names_ = 0;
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
