// The ADX copier on its own, as the ADI one is tested: each record's values go to a recording handler,
// its edit comes back spliced in, and every other byte of the document is the input's. At the end, the
// ADI copier's own round trip through the read buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "logs/adi_copy.h"
#include "logs/adx_copy.h"

namespace {

// Builds ADX and ADI logs as strings, runs them through the copiers and compares what comes out,
// byte for byte, with an expected text built beside the input. LogFile puts a log in a temporary
// file and reads its start into a string; the copier is given both and goes on where that read
// stopped. An AdifCopy joins the copier to a StringSink, which gathers the bytes written, and to a
// handler, which is shown the records and answers with edits. CopyAdxText wraps such a run for the
// ADX tests and returns it as a Copied; the ADI test makes its own with another handler.
class StringSink : public AdifSink {
 public:
  bool Write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  std::string text;
};

// Notes every record as "NUMBER:NAME=VALUE;..." and every unreadable one as "NUMBER:FIELD:FAULT", and
// answers each record with the same edit.
class RecordingHandler : public AdifRecordHandler {
 public:
  explicit RecordingHandler(AdifEdit edit) : edit_(std::move(edit)) {}
  AdifEdit Record(std::size_t number, const AdifRecordValues& values) override {
    std::string line = std::to_string(number) + ":";
    // Values are noted in the order of AdifName, not of the document: a record with Distance
    // before CALL is still noted as "CALL=C;DISTANCE=;". A field that is there but empty gives
    // "DISTANCE=;", an absent one gives nothing, and a field outside these names, such as COMMENT,
    // does not show.
    for (int i = 0; i < static_cast<int>(AdifName::kOther); ++i)
      if (const auto value = values.Get(static_cast<AdifName>(i)))
        line += std::string(AdifNameText(static_cast<AdifName>(i))) + "=" + std::string(*value) + ";";
    records.push_back(line);
    return edit_;
  }
  // A fault of the record as a whole comes with an empty field name, hence the two colons in
  // "1::the record comes from an entity reference".
  void Unreadable(std::size_t number, std::string_view field, std::string_view fault) override {
    unreadable.push_back(std::to_string(number) + ":" + std::string(field) + ":" + std::string(fault));
  }
  std::vector<std::string> records, unreadable;

 private:
  AdifEdit edit_;
};

struct Copied {
  std::string out;
  std::string error;
  // Starts at a value no test expects, so a status that was never set cannot pass for the 0 of a
  // finished copy.
  int status = -1;
  std::vector<std::string> records, unreadable;
};

// The log as a file, its first `first` bytes read into `head` as RunAdif reads them before it calls a
// copier.
std::FILE* LogFile(const std::string& log, std::size_t first, std::string& head) {
  std::FILE* file = std::tmpfile();
  std::fwrite(log.data(), 1, log.size(), file);
  // A stream must be repositioned between writing and reading; this also makes the reads below
  // start at the first byte.
  std::rewind(file);
  // Sized to the bytes wanted, then cut to those the file had. A log shorter than `first` ends up
  // wholly in `head` with nothing left to read from the file; with `first` 0 `head` is empty and
  // the copier must get everything from the file.
  head.assign(first, '\0');
  head.resize(std::fread(head.data(), 1, head.size(), file));
  // The position stays just past `head`, where the copier has to go on reading. The caller closes
  // the file, which also deletes it.
  return file;
}

// The log copied as RunAdif copies it.
Copied CopyAdxText(const std::string& log, const AdifEdit& edit, std::size_t first = 4096) {
  std::string head;
  std::FILE* file = LogFile(log, first, head);
  StringSink sink;
  RecordingHandler handler(edit);
  AdifCopy copy(sink, handler);
  Copied copied;
  // The copier takes over `head`, so it is not to be used after this call.
  copied.status = CopyAdx(file, std::move(head), copy, copied.error);
  std::fclose(file);
  copied.out = sink.text;
  copied.records = handler.records;
  copied.unreadable = handler.unreadable;
  return copied;
}

// Each line is closed by a bar, not parted from the next by one, so no records ("") differ from
// one record without fields ("1:|").
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "|";
  return text;
}

const std::string kHead = "<?xml version=\"1.0\"?>\n<ADX><RECORDS>\n";
const std::string kTail = "</RECORDS></ADX>\n";

TEST(AdxCopy, TableOfDocuments) {
  // The first value is the DISTANCE and the second the ANT_AZ; an empty value leaves that field
  // alone, as in `distance` below.
  const AdifEdit both{"12.5", "7.0"};
  const AdifEdit distance{"12.5", ""};
  struct Case {
    const char* what;
    std::string log;
    AdifEdit edit;
    std::string out;
    std::string records;     // Joined(records)
    std::string unreadable;  // Joined(unreadable)
    std::string error;       // a part of the error, or ""
  };
  const std::string station = "<MY_GRIDSQUARE>IO91wm</MY_GRIDSQUARE><GRIDSQUARE>FN31pr</GRIDSQUARE>";
  const std::string entity_record = "<RECORD><CALL>E1</CALL>" + station + "</RECORD>";
  // Three entities, each bringing a different amount of markup: r a whole record, f a field with
  // its tags, g bare text inside a field whose tags are in the document. Of these only g leaves
  // the record fillable. The replacement texts stand in double quotes, so they must hold none
  // themselves.
  const std::string doctype = "<?xml version=\"1.0\"?>\n<!DOCTYPE ADX [<!ENTITY r \"" + entity_record +
                              "\"><!ENTITY f \"<CALL>F1</CALL>\"><!ENTITY g \"FN31pr\">]>\n<ADX><RECORDS>\n";
  // In the indented case the blank text "\n  " before GRIDSQUARE is repeated before each added
  // field, while the single "\n" before the closing tag stays last. In the broken case the third
  // record would be readable by itself, yet it is copied unfilled because it follows the break.
  const std::vector<Case> cases = {
      {"both fields added after the last one",
       kHead + "<RECORD><CALL>A1</CALL>" + station + "</RECORD>\n" + kTail, both,
       kHead + "<RECORD><CALL>A1</CALL>" + station +
           "<DISTANCE>12.5</DISTANCE><ANT_AZ>7.0</ANT_AZ></RECORD>\n" + kTail,
       "1:CALL=A1;MY_GRIDSQUARE=IO91wm;GRIDSQUARE=FN31pr;|", "", ""},
      {"each added field after the blank text before the last field",
       kHead + "<RECORD>\n  <CALL>A1</CALL>\n  <GRIDSQUARE>FN31pr</GRIDSQUARE>\n</RECORD>\n" + kTail, both,
       kHead +
           "<RECORD>\n  <CALL>A1</CALL>\n  <GRIDSQUARE>FN31pr</GRIDSQUARE>\n  <DISTANCE>12.5</DISTANCE>\n  "
           "<ANT_AZ>7.0</ANT_AZ>\n</RECORD>\n" +
           kTail,
       "1:CALL=A1;GRIDSQUARE=FN31pr;|", "", ""},
      {"a DISTANCE replaced in place, empty or not",
       kHead + "<RECORD><DISTANCE>3</DISTANCE></RECORD><RECORD><DISTANCE/></RECORD>" +
           "<RECORD><Distance></Distance><CALL>C</CALL></RECORD>\n" + kTail,
       distance,
       kHead + "<RECORD><DISTANCE>12.5</DISTANCE></RECORD><RECORD><DISTANCE>12.5</DISTANCE></RECORD>" +
           "<RECORD><Distance>12.5</Distance><CALL>C</CALL></RECORD>\n" + kTail,
       "1:DISTANCE=3;|2:DISTANCE=;|3:CALL=C;DISTANCE=;|", "", ""},
      {"lower-case element names, and fields added in lower case",
       "<?xml version=\"1.0\"?><adx><records><record><call>a1</call><gridsquare>fn31pr</gridsquare></record>"
       "</records></adx>",
       both,
       "<?xml version=\"1.0\"?><adx><records><record><call>a1</call><gridsquare>fn31pr</gridsquare>"
       "<distance>12.5</distance><ant_az>7.0</ant_az></record></records></adx>",
       "1:CALL=a1;GRIDSQUARE=fn31pr;|", "", ""},
      {"a byte-order mark kept",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><ADX><RECORDS><RECORD><CALL>Ö1</CALL></RECORD>"
       "</RECORDS></ADX>",
       distance,
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><ADX><RECORDS><RECORD><CALL>Ö1</CALL>"
       "<DISTANCE>12.5</DISTANCE></RECORD></RECORDS></ADX>",
       "1:CALL=Ö1;|", "", ""},
      {"references and CDATA read as their text, copied as written",
       kHead + "<RECORD><CALL>A&amp;1</CALL><GRIDSQUARE><![CDATA[FN31pr]]></GRIDSQUARE></RECORD>" + kTail,
       distance,
       kHead + "<RECORD><CALL>A&amp;1</CALL><GRIDSQUARE><![CDATA[FN31pr]]></GRIDSQUARE>" +
           "<DISTANCE>12.5</DISTANCE></RECORD>" + kTail,
       "1:CALL=A&1;GRIDSQUARE=FN31pr;|", "", ""},
      {"elements inside a field are not fields",
       kHead + "<RECORD><APP PROGRAMID=\"x\"><CALL>X</CALL></APP><CALL>B</CALL></RECORD>" + kTail, distance,
       kHead + "<RECORD><APP PROGRAMID=\"x\"><CALL>X</CALL></APP><CALL>B</CALL><DISTANCE>12.5</DISTANCE>" +
           "</RECORD>" + kTail,
       "1:CALL=B;|", "", ""},
      {"a record with no fields", kHead + "<RECORD></RECORD>" + kTail, distance,
       kHead + "<RECORD><DISTANCE>12.5</DISTANCE></RECORD>" + kTail, "1:|", "", ""},
      {"a value from an entity is read; the record's tags are the document's",
       doctype + "<RECORD><GRIDSQUARE>&g;</GRIDSQUARE></RECORD>" + kTail, distance,
       doctype + "<RECORD><GRIDSQUARE>&g;</GRIDSQUARE><DISTANCE>12.5</DISTANCE></RECORD>" + kTail,
       "1:GRIDSQUARE=FN31pr;|", "", ""},
      // A record or field that an entity brings has no bytes of its own in the document to splice into.
      {"a record from an entity is left unfilled and named",
       doctype + "&r;\n<RECORD><CALL>A2</CALL></RECORD>" + kTail, distance,
       doctype + "&r;\n<RECORD><CALL>A2</CALL><DISTANCE>12.5</DISTANCE></RECORD>" + kTail, "2:CALL=A2;|",
       "1::the record comes from an entity reference|", ""},
      {"a field from an entity too", doctype + "<RECORD>&f;</RECORD><RECORD><CALL>A2</CALL></RECORD>" + kTail,
       distance,
       doctype + "<RECORD>&f;</RECORD><RECORD><CALL>A2</CALL><DISTANCE>12.5</DISTANCE></RECORD>" + kTail,
       "2:CALL=A2;|", "1::the record comes from an entity reference|", ""},
      {"no edit, no change", kHead + "<RECORD><CALL>A1</CALL></RECORD>" + kTail, AdifEdit{},
       kHead + "<RECORD><CALL>A1</CALL></RECORD>" + kTail, "1:CALL=A1;|", "", ""},
      {"where the XML breaks the rest is copied as it stands",
       kHead + "<RECORD><CALL>A1</CALL></RECORD>\n<RECORD><CALL>x</WRONG></RECORD>\n<RECORD></RECORD>tail",
       distance,
       kHead +
           "<RECORD><CALL>A1</CALL><DISTANCE>12.5</DISTANCE></RECORD>\n<RECORD><CALL>x</WRONG></RECORD>\n" +
           "<RECORD></RECORD>tail",
       "1:CALL=A1;|", "", "not well-formed XML at line 4"},
  };
  for (const Case& c : cases) {
    // With 0 the document comes wholly from the file, with 9 it is cut inside the XML declaration
    // (after "<?xml ver"), and with 4096 it is wholly in the head. The result must not depend on
    // the cut.
    for (const std::size_t first : {std::size_t{0}, std::size_t{9}, std::size_t{4096}}) {
      const Copied copied = CopyAdxText(c.log, c.edit, first);
      // Holds for the malformed document too: its fault is told through `error`, while the status
      // stays 0 because the copy itself was completed.
      EXPECT_EQ(copied.status, 0) << c.what;
      EXPECT_EQ(copied.out, c.out) << c.what;
      EXPECT_EQ(Joined(copied.records), c.records) << c.what;
      EXPECT_EQ(Joined(copied.unreadable), c.unreadable) << c.what;
      if (c.error.empty()) {
        EXPECT_EQ(copied.error, "") << c.what;
      } else {
        EXPECT_NE(copied.error.find(c.error), std::string::npos) << c.what << ": " << copied.error;
      }
    }
  }
}

// Records of many sizes across the 64 KiB pieces the log is read in, every one of them edited.
TEST(AdxCopy, ALogLargerThanTheReadBufferRoundTrips) {
  std::string log = kHead, expected = kHead, records;
  for (int i = 0; i < 4000; ++i) {
    // 0 to 96 bytes of padding, so record lengths vary and the edges of the pieces read fall at
    // different places within a record.
    const std::string pad(static_cast<std::size_t>(i % 97), 'x');
    const std::string call = "K" + std::to_string(i);
    const std::string fields = "\n  <CALL>" + call + "</CALL>\n  <COMMENT>" + pad + "</COMMENT>";
    log += "<RECORD>" + fields + "\n</RECORD>\n";
    expected += "<RECORD>" + fields + "\n  <DISTANCE>1.5</DISTANCE>\n</RECORD>\n";
    // Records are numbered from 1 while `i` starts at 0.
    records += std::to_string(i + 1) + ":CALL=" + call + ";|";
  }
  log += kTail;
  expected += kTail;
  // More than four pieces of 64 KiB (262144 bytes); a shorter log would not cross enough edges to
  // test anything.
  ASSERT_GT(log.size(), std::size_t{4} << 16);
  // The last size gives a head 13 bytes longer than one 64 KiB piece.
  for (const std::size_t first : {std::size_t{0}, std::size_t{4096}, std::size_t{(1 << 16) + 13}}) {
    const Copied copied = CopyAdxText(log, AdifEdit{"1.5", ""}, first);
    EXPECT_EQ(copied.error, "");
    EXPECT_EQ(copied.out, expected);
    EXPECT_EQ(Joined(copied.records), records);
    EXPECT_EQ(Joined(copied.unreadable), "");
  }
}

// A record over 1 MiB, of one long value or of very many empty fields, is copied as it stands and
// named; the records around it are filled.
TEST(AdxCopy, ARecordOverOneMebibyteIsCopiedAndNamed) {
  // The first body is a single text of 3 MiB, the second 400000 elements of 4 bytes, 1600000 bytes
  // against a limit of 1048576. One makes a value long, the other makes the fields many.
  for (const std::string& body : {"<COMMENT>" + std::string(3 << 20, 'z') + "</COMMENT>", [] {
                                    std::string many;
                                    for (int i = 0; i < 400000; ++i)
                                      many += "<X/>";
                                    return many;
                                  }()}) {
    const std::string long_record = "<RECORD><CALL>L1</CALL>" + body + "</RECORD>\n";
    const std::string log = kHead + "<RECORD><CALL>A1</CALL></RECORD>\n" + long_record +
                            "<RECORD><CALL>A3</CALL></RECORD>\n" + kTail;
    const Copied copied = CopyAdxText(log, AdifEdit{"1.5", ""});
    // A record over the limit goes to the handler's Unreadable and is no error of the document,
    // unlike nesting that is too deep.
    EXPECT_EQ(copied.error, "");
    EXPECT_EQ(copied.out, kHead + "<RECORD><CALL>A1</CALL><DISTANCE>1.5</DISTANCE></RECORD>\n" + long_record +
                              "<RECORD><CALL>A3</CALL><DISTANCE>1.5</DISTANCE></RECORD>\n" + kTail);
    // The long record still uses up number 2, so the one after it is 3.
    EXPECT_EQ(Joined(copied.records), "1:CALL=A1;|3:CALL=A3;|");
    EXPECT_EQ(Joined(copied.unreadable), "2::the record is longer than 1 MiB|");
  }
}

// A document nested deeper than any ADX log is not followed down: from there it is copied as it
// stands, and the records before it are filled.
TEST(AdxCopy, ADocumentNestedTooDeepIsCopiedAsItStands) {
  // Well-formed and 100 times deeper than the limit of 1000, so it is the depth alone that ends
  // the reading.
  std::string deep;
  for (int i = 0; i < 100000; ++i)
    deep += "<N>";
  for (int i = 0; i < 100000; ++i)
    deep += "</N>";
  const std::string log =
      kHead + "<RECORD><CALL>A1</CALL></RECORD>\n" + deep + "<RECORD><CALL>A2</CALL></RECORD>\n" + kTail;
  const Copied copied = CopyAdxText(log, AdifEdit{"1.5", ""});
  // A2 stays unfilled though it lies outside the nesting: reading is not taken up again once the
  // limit is passed.
  EXPECT_EQ(copied.out, kHead + "<RECORD><CALL>A1</CALL><DISTANCE>1.5</DISTANCE></RECORD>\n" + deep +
                            "<RECORD><CALL>A2</CALL></RECORD>\n" + kTail);
  EXPECT_EQ(Joined(copied.records), "1:CALL=A1;|");
  EXPECT_NE(copied.error.find("nested more than 1000 elements deep"), std::string::npos) << copied.error;
}

// Every third record edited, the others' bytes written from the read buffer: records of many sizes
// across the 64 KiB pieces the log is read in, and one too long to read among them, come back with
// only the edits spliced in.
TEST(AdiCopy, ALogLargerThanTheReadBufferRoundTrips) {
  class EveryThird : public AdifRecordHandler {
   public:
    AdifEdit Record(std::size_t number, const AdifRecordValues&) override {
      // An empty edit asks for no change, so two records out of three must come back as they were.
      return number % 3 == 0 ? AdifEdit{"12.5", "270.0"} : AdifEdit{};
    }
    void Unreadable(std::size_t number, std::string_view, std::string_view) override {
      unreadable += std::to_string(number) + "|";
    }
    std::string unreadable;
  };
  std::string log = "header <EOH>\r\n", expected = log;
  for (int i = 1; i <= 6000; ++i) {
    const std::string pad(static_cast<std::size_t>(i % 113), 'x');
    // The call must be 4 bytes to agree with its tag: "K" and the first three digits of a
    // four-digit number, so i = 2345 gives 3345 and "K334". The length of COMMENT is taken from
    // the padding and is 0 whenever i is a multiple of 113.
    const std::string fields = "<CALL:4>K" + std::to_string(1000 + i % 9000).substr(0, 3) +
                               " <COMMENT:" + std::to_string(pad.size()) + ">" + pad + " ";
    const std::string record =
        i == 3001 ? "<COMMENT:2000000>" + std::string(2000000, 'z') + " <EOR>\r\n" : fields + "<EOR>\r\n";
    log += record;
    // Added fields go just before <EOR>, each with the length of its value, 4 for "12.5" and 5 for
    // "270.0", and a space after it. Record 3001 is no multiple of 3, so it would get no edit even
    // if it could be read.
    expected += i == 3001 || i % 3 != 0 ? record : fields + "<DISTANCE:4>12.5 <ANT_AZ:5>270.0 <EOR>\r\n";
  }
  // The long record's value is left out of the count, as it would pass the check by itself.
  ASSERT_GT(log.size() - 2000000, std::size_t{4} << 16);
  for (const std::size_t first : {std::size_t{0}, std::size_t{4096}, std::size_t{(1 << 16) + 13}}) {
    std::string head;
    std::FILE* file = LogFile(log, first, head);
    StringSink sink;
    EveryThird handler;
    AdifCopy copy(sink, handler);
    EXPECT_EQ(CopyAdi(file, std::move(head), copy), 0);
    std::fclose(file);
    // Compared as a plain truth value so that a failure names the head size and does not print two
    // texts of over 2 MB.
    EXPECT_TRUE(sink.text == expected) << "first " << first;
    EXPECT_EQ(handler.unreadable, "3001|");
  }
}

}  // namespace
