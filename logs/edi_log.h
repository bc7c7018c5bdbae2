// EDI contest logs (REG1TEST, IARU Region 1, VHF and above) re-scored by the IARU Region 1 distance
// rule: the header's claims and every QSO record checked against what the locators give, and the
// fields that differ as edits to splice into the text, so that every other byte stays as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Replace `length` bytes at `offset` with `text`.
struct EdiEdit {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::string text;
};

struct EdiCheck {
  bool is_log = false;  // false: nothing in the text is an EDI log's
  // The log's bytes are quoted as they stand, for the caller to escape.
  std::vector<std::string> differences;  // for standard output: "line 23: DL1ABC JO62QM: logged ..."
  std::vector<std::string> problems;     // what could not be read: "line 40: ..."
  std::vector<std::string> notes;        // what was left alone, and why
  std::vector<EdiEdit> edits;            // in order of offset, none overlapping
  std::size_t contacts = 0, duplicates = 0, invalid = 0, corrected = 0;
  std::string claimed_points, computed_points;  // CQSOP as claimed (as written) and as computed
};

// Reads a REG1TEST log (lines ended by CR LF or LF; header keys in any order; [Remarks]; then
// [QSORecords;N] and one record a line, Date;Time;Call;Mode;Sent-RST;Sent-No;Rcvd-RST;Rcvd-No;
// Rcvd-Exchange;Rcvd-WWL;QSO-Points;New-Exchange;New-WWL;New-DXCC;Duplicate) and checks it. Real logs'
// deviations are read with a note: comment lines (#) before the identifier, [REGITEST;1], records of
// blank fields (no contacts); a comma for the semicolon of CQSOs; a claim left blank is none made.
EdiCheck CheckEdiLog(std::string_view text);

// The text with the edits spliced in.
std::string ApplyEdits(std::string_view text, const std::vector<EdiEdit>& edits);
