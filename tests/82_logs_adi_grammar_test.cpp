// The ADI grammar, case by case, and the reader that feeds it a file in pieces: whatever the bytes, the
// units' texts laid end to end are the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "logs/adi_grammar.h"

namespace {

struct ScanCase {
  std::string text;
  bool at_end;
  AdiScanResult result;
  std::size_t length;       // of the record, when one is found
  std::string fields;       // "NAME=VALUE;" for each field
  std::string fault_field;  // of a bad record
};

std::string FieldsText(const std::vector<AdiField>& fields) {
  std::string text;
  for (const AdiField& field : fields)
    text += std::string(field.name) + "=" + std::string(field.value) + ";";
  return text;
}

TEST(AdiGrammar, TableOfRecords) {
  const std::vector<ScanCase> cases = {
      // WSJT-X's one-line record, lower case tags
      {"<call:4>W1AW <gridsquare:4>FN31 <eor>\n", false, AdiScanResult::kRecord, 37,
       "call=W1AW;gridsquare=FN31;", ""},
      // a type indicator, CR LF, text before and between fields
      {"\r\nnote <CALL:4:S>W1AW\r\n<QSO_DATE:8:D>20240101\r\n<EOR>", true, AdiScanResult::kRecord, 52,
       "CALL=W1AW;QSO_DATE=20240101;", ""},
      // a value holding '<' and '>' is taken by its length
      {"<COMMENT:7>a<b>c d<EOR>", true, AdiScanResult::kRecord, 23, "COMMENT=a<b>c d;", ""},
      // ... and a tag in a value is data, the next field read after it
      {"<COMMENT:8>a <b:1>c<CALL:2>AB<EOR>", true, AdiScanResult::kRecord, 34, "COMMENT=a <b:1>c;CALL=AB;",
       ""},
      // an empty value
      {"<DISTANCE:0><EOR>", true, AdiScanResult::kRecord, 17, "DISTANCE=;", ""},
      // a '<' that begins no tag, and a tag without a length, are text
      {"a < b <> <APP_LoTW_EOF> <C:1>x<Eor>", true, AdiScanResult::kRecord, 35, "C=x;", ""},
      // the header, only where one may be
      {"Exported\n<ADIF_VER:5>3.1.4 <EOH>\n", true, AdiScanResult::kHeader, 32, "ADIF_VER=3.1.4;", ""},
      // text at the end with no field
      {"\r\n  end of log\r\n", true, AdiScanResult::kTrailer, 16, "", ""},
      // unfinished: more is needed until the end of the data is known
      {"<CALL:4>W1", false, AdiScanResult::kNeedMore, 0, "", ""},
      {"<CALL:4>W1AW <EO", false, AdiScanResult::kNeedMore, 0, "", ""},
      {"<CA", false, AdiScanResult::kNeedMore, 0, "", ""},
      // a record with no <EOR> at the end of the data
      {"<CALL:4>W1AW ", true, AdiScanResult::kBad, 13, "", ""},
      // a value is taken by its length, an <EOR> in it too, where the length ends it before a tag
      {"<COMMENT:14>tnx <EOR> agn <EOR>", true, AdiScanResult::kRecord, 31, "COMMENT=tnx <EOR> agn ;", ""},
      {"<COMMENT:13>tnx <eor> agn<C:1>x\r\n<EOR>", true, AdiScanResult::kRecord, 38,
       "COMMENT=tnx <eor> agn;C=x;", ""},
      {"<COMMENT:14>tnx <EOR> agn ", false, AdiScanResult::kNeedMore, 0, "", ""},
      // a length that runs past the record: bad through the <EOR> it swallowed
      {"<CALL:12>W1AW <eor><CALL:2>K1<eor>", true, AdiScanResult::kBad, 19, "", "CALL"},
      {"<COMMENT:9>tnx <EOR> agn <EOR>", true, AdiScanResult::kBad, 20, "", "COMMENT"},
      {"<CALL:11>W1AW <EOR>\n", true, AdiScanResult::kBad, 19, "", "CALL"},
      // a length that runs past the end of the data
      {"<CALL:99>W1AW", true, AdiScanResult::kBad, 13, "", "CALL"},
      // a length that is not a number, a tag that is not closed
      {"<CALL:x>W1AW <EOR> <C:1>y<EOR>", true, AdiScanResult::kBad, 18, "", "CALL"},
      {"<CALL:4:S W1AW <EOR>", true, AdiScanResult::kBad, 20, "", "CALL"},
      {"<CALL:1234567890>x<EOR>", true, AdiScanResult::kBad, 23, "", "CALL"},
  };
  for (const ScanCase& c : cases) {
    std::vector<AdiField> fields;
    const AdiScan scan = ScanAdiRecord(c.text, c.at_end, true, fields);
    EXPECT_EQ(scan.result, c.result) << c.text;
    if (c.result == AdiScanResult::kNeedMore) continue;
    EXPECT_EQ(scan.length, c.length) << c.text;
    if (c.result == AdiScanResult::kBad) {
      EXPECT_EQ(scan.fault_field, c.fault_field) << c.text;
      EXPECT_FALSE(scan.fault.empty()) << c.text;
    } else {
      EXPECT_EQ(FieldsText(fields), c.fields) << c.text;
    }
  }
}

TEST(AdiGrammar, EohIsTextAfterTheFirstRecord) {
  std::vector<AdiField> fields;
  const AdiScan scan = ScanAdiRecord("<C:1>x<EOH><EOR>", true, false, fields);
  EXPECT_EQ(scan.result, AdiScanResult::kRecord);
  EXPECT_EQ(scan.length, 16u);
}

TEST(AdiGrammar, OffsetsPointIntoTheRecord) {
  const std::string text = "x <Distance:3:N>123 <EOR>";
  std::vector<AdiField> fields;
  const AdiScan scan = ScanAdiRecord(text, true, false, fields);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(text.substr(fields[0].tag_begin, 10), "<Distance:");
  EXPECT_EQ(text.substr(fields[0].length_begin, fields[0].length_end - fields[0].length_begin), "3");
  EXPECT_EQ(text.substr(fields[0].value_begin, 3), "123");
  EXPECT_EQ(text.substr(scan.end_tag), "<EOR>");
}

struct ReadUnit {
  AdiScanResult result;
  std::string text;
};

std::vector<ReadUnit> ReadAll(const std::string& bytes, std::size_t first) {
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  std::string head(first, '\0');
  head.resize(std::fread(head.data(), 1, first, file));
  AdiReader reader(file, head);
  std::vector<ReadUnit> units;
  AdiUnit unit;
  while (reader.Next(unit))
    units.push_back({unit.result, std::string(unit.text)});
  std::fclose(file);
  return units;
}

// The fields that are read are told by name in any case, and names that only look like theirs are
// other fields.
TEST(AdiGrammar, FieldsAreToldByName) {
  const std::vector<std::pair<std::string, AdifName>> cases = {
      {"CALL", AdifName::kCall},
      {"call", AdifName::kCall},
      {"My_GridSquare", AdifName::kMyGridsquare},
      {"MY_GRIDSQUARE_EXT", AdifName::kMyGridsquareExt},
      {"my_lat", AdifName::kMyLat},
      {"MY_LON", AdifName::kMyLon},
      {"GRIDSQUARE", AdifName::kGridsquare},
      {"gridsquare_ext", AdifName::kGridsquareExt},
      {"LAT", AdifName::kLat},
      {"lon", AdifName::kLon},
      {"VUCC_GRIDS", AdifName::kVuccGrids},
      {"Distance", AdifName::kDistance},
      {"ANT_AZ", AdifName::kAntAz},
      {"ant_path", AdifName::kAntPath},
      {"band", AdifName::kBand},
      {"QSO_DATE", AdifName::kQsoDate},
      {"Eqsl_Qsl_Rcvd", AdifName::kEqslQslRcvd},
      // the same length and first letter, or one letter more or less
      {"CONT", AdifName::kOther},
      {"MY_CITY", AdifName::kOther},
      {"ANT_EL", AdifName::kOther},
      {"LA", AdifName::kOther},
      {"LATT", AdifName::kOther},
      {"DISTANCF", AdifName::kOther},
      {"MY_GRIDSQUARE_EX", AdifName::kOther},
      {"MY_GRIDSQUARE_EXTX", AdifName::kOther},
      {"XALL", AdifName::kOther},
      {"STATION_CALLSIGN", AdifName::kOther},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(AdifNameOf(name), expected) << name;
    std::vector<AdiField> fields;
    const std::string text = "<" + name + ":1>x<EOR>";
    ASSERT_EQ(ScanAdiRecord(text, true, false, fields).result, AdiScanResult::kRecord) << name;
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].known, expected) << name;
  }
}

// A reader that tells only some of the fields finds every other name kOther, and tells its own as
// AdifNameOf does; a byte that differs from a name's only in the bit that makes a letter lower case is
// no match where the name has no letter ('_' against DEL), nor a byte beyond ASCII.
TEST(AdiGrammar, ASetOfNamesTellsOnlyItsOwn) {
  static constexpr AdifName kSome[] = {AdifName::kDistance, AdifName::kMyLat, AdifName::kGridsquareExt,
                                       AdifName::kLon};
  static constexpr AdifNameSet kSet(kSome);
  const std::vector<std::pair<std::string, AdifName>> cases = {
      {"DISTANCE", AdifName::kDistance},
      {"distance", AdifName::kDistance},
      {"my_Lat", AdifName::kMyLat},
      {"gridsquare_ext", AdifName::kGridsquareExt},
      {"Lon", AdifName::kLon},
      {"LAT", AdifName::kOther},
      {"ANT_PATH", AdifName::kOther},
      {"GRIDSQUARE", AdifName::kOther},
      {"MY_LON", AdifName::kOther},
      {"MY\x7fLAT", AdifName::kOther},
      {"GRIDSQUARE\x7f"
       "EXT",
       AdifName::kOther},
      {"DISTANC\xc5", AdifName::kOther},
      {"L\xcfN", AdifName::kOther},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(kSet.Of(name), expected) << name;
    EXPECT_TRUE(expected == AdifName::kOther || AdifNameOf(name) == expected) << name;
    std::vector<AdiField> fields;
    const std::string text = "<" + name + ":1>x<EOR>";
    ASSERT_EQ(ScanAdiRecord(text, true, false, fields, kSet).result, AdiScanResult::kRecord) << name;
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].known, expected) << name;
  }
}

TEST(AdiReader, UnitsLaidEndToEndAreTheFile) {
  std::string log = "header text <EOH>\n";
  for (int i = 0; i < 5000; ++i)
    log += "<call:4>W" + std::to_string(1000 + i) + " <gridsquare:6>FN31pr <eor>\n";
  log += "<CALL:2>K1 <EOR>\n<CALL:3>bad";  // the last record has no end
  for (std::size_t first : {std::size_t{0}, std::size_t{5}, std::size_t{4096}}) {
    const std::vector<ReadUnit> units = ReadAll(log, first);
    std::string joined;
    for (const ReadUnit& unit : units)
      joined += unit.text;
    EXPECT_EQ(joined, log);
    ASSERT_EQ(units.size(), 5003u);
    EXPECT_EQ(units.front().result, AdiScanResult::kHeader);
    EXPECT_EQ(units[5001].result, AdiScanResult::kRecord);
    EXPECT_EQ(units.back().result, AdiScanResult::kBad);
  }
}

// A header too long to read is copied as it stands in pieces, and the records after it are read.
TEST(AdiReader, AHeaderTooLongToReadIsCopiedAndTheRecordsRead) {
  const std::string header = "exported\n<PROGRAMID:1>x " + std::string(2 * kLongestAdiRecord, 'h') + "<eoh>";
  const std::string log = header + "\n<C:1>a<EOR>\n<C:1>b<EOR>\n";
  const std::vector<ReadUnit> units = ReadAll(log, 4096);
  ASSERT_GE(units.size(), 4u);
  std::string joined;
  for (std::size_t i = 0; i + 3 < units.size(); ++i) {
    joined += units[i].text;
    EXPECT_EQ(units[i].result, i + 4 == units.size() ? AdiScanResult::kHeader : AdiScanResult::kNeedMore);
  }
  EXPECT_EQ(joined, header);
  EXPECT_EQ(units[units.size() - 3].text, "\n<C:1>a<EOR>");
  EXPECT_EQ(units[units.size() - 3].result, AdiScanResult::kRecord);
  EXPECT_EQ(units[units.size() - 2].text, "\n<C:1>b<EOR>");
  EXPECT_EQ(units.back().result, AdiScanResult::kTrailer);
}

TEST(AdiReader, ARecordTooLongToReadIsCopiedInPieces) {
  const std::string huge(3 * kLongestAdiRecord, 'z');
  const std::string log = "<C:1>a<EOR>\n<NOTES:2>" + huge + "<EOR>\n<C:1>b<EOR>\n";
  const std::vector<ReadUnit> units = ReadAll(log, 0);
  std::string joined;
  std::size_t pieces = 0;
  for (const ReadUnit& unit : units) {
    joined += unit.text;
    // Every piece but the last goes on; the last is the bad record's end.
    if (unit.result == AdiScanResult::kNeedMore || unit.result == AdiScanResult::kBad) {
      ++pieces;
      EXPECT_LE(unit.text.size(), kLongestAdiRecord + (1 << 16));
    }
  }
  EXPECT_EQ(joined, log);
  EXPECT_GT(pieces, 1u);
  ASSERT_GE(units.size(), 3u);
  EXPECT_EQ(units[units.size() - 3].result, AdiScanResult::kBad);
  EXPECT_EQ(units[units.size() - 3].text.substr(units[units.size() - 3].text.size() - 6), "z<EOR>");
  EXPECT_EQ(units[units.size() - 2].text, "\n<C:1>b<EOR>");
  EXPECT_EQ(units[units.size() - 2].result, AdiScanResult::kRecord);
  EXPECT_EQ(units.back().result, AdiScanResult::kTrailer);
}

}  // namespace
