// gridcalc-cli edi: EDI logs re-scored by the IARU Region 1 rule. Logs that agree, wrong points, wrong
// claims, duplicates, invalid locators and 50 MHz, in LF and CR LF; --fix changing only the corrected
// fields; claims beyond any integer; logs as real loggers write them; lines that cannot be read; -o and
// --in-place; the usage faults.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli_harness.h"
#include "tests/fixtures.h"

namespace {

// From JO55WW: JO65FR is the handbook's 43.17 km (44 points), JO62QM 392.22 km (393), JO55WW the same
// square (1). The header's keys are in no particular order and one of them is no EDI key at all.
const std::string kWrongLog =
    "[REG1TEST;1]\n"
    "TName=Test Contest\n"
    "PCall=OZ1ABC\n"
    "CQSOs=3;1\n"
    "PWWLo=JO55WW\n"
    "XTool=our own key\n"
    "PBand=144 MHz\n"
    "CQSOP=140\n"
    "CWWLs=3;0;1\n"
    "CToSc=420\n"
    "CODXC=DL1XYZ;JO62QM;391\n"
    "[Remarks]\n"
    "Remarks; may = hold anything\n"
    "[QSORecords;4]\n"
    "240504;1400;OZ2DEF;1;59;001;59;001;;JO65FR;44;;N;;\n"
    "240504;1401;DL1XYZ;1;59;002;59;002;;JO62QM;1;;N;;\n"
    "240504;1402;OZ2DEF;1;59;003;59;002;;JO65FR;44;;;;D\n"
    "240504;1403;SM7AAA;1;59;004;59;003;;jo55ww;1;;N;;\n"
    "[END; the end]\n";

// The same log as --fix must write it: only the four fields changed.
std::string Replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& changes) {
  for (const auto& [from, to] : changes) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

const std::string kFixedLog = Replaced(kWrongLog, {{"CQSOP=140", "CQSOP=438"},
                                                   {"CToSc=420", "CToSc=1314"},
                                                   {"CODXC=DL1XYZ;JO62QM;391", "CODXC=DL1XYZ;JO62QM;392"},
                                                   {"JO62QM;1;", "JO62QM;393;"},
                                                   {"JO65FR;44;;;;D", "JO65FR;0;;;;D"}});

const std::string kWrongReport =
    "line 16: DL1XYZ JO62QM: logged 1 points, computed 393\n"
    "line 17: OZ2DEF JO65FR: logged 44 points, computed 0\n"
    "line 8: CQSOP: claimed 140, computed 438\n"
    "line 11: CODXC: claimed DL1XYZ;JO62QM;391, computed DL1XYZ;JO62QM;392\n"
    "line 10: CToSc: claimed 420, computed 1314\n";

std::string WithCrLf(const std::string& text) {
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

TEST(CliEdi, ChecksAndFixesInLfAndCrLf) {
  for (const bool crlf : {false, true}) {
    const auto form = [&](const std::string& text) { return crlf ? WithCrLf(text) : text; };
    SCOPED_TRACE(crlf ? "CR LF" : "LF");
    const CliRun wrong = RunCliWith({"edi"}, form(kWrongLog));
    EXPECT_EQ(wrong.status, 1) << wrong.err;
    EXPECT_EQ(wrong.out, kWrongReport);
    EXPECT_EQ(wrong.err, "");

    const CliRun fixed = RunCliWith({"edi", "-", "--fix"}, form(kWrongLog));
    EXPECT_EQ(fixed.status, 0) << fixed.err;
    EXPECT_EQ(fixed.out, form(kFixedLog));
    EXPECT_EQ(
        fixed.err,
        "gridcalc-cli: 4 contacts (1 duplicate, 0 invalid), 2 corrected; QSO points claimed 140, computed "
        "438\n");

    const CliRun right = RunCliWith({"edi"}, form(kFixedLog));
    EXPECT_EQ(right.status, 0) << right.err;
    EXPECT_EQ(right.out, "");
    // Fixing a log that agrees gives it back byte for byte.
    EXPECT_EQ(RunCliWith({"edi", "--fix"}, form(kFixedLog)).out, form(kFixedLog));
  }
}

// A log of contacts from JO65FR with one thing each to see.
std::string Log(const std::string& band, const std::string& header, const std::string& records) {
  return "[REG1TEST;1]\r\nPWWLo=JO65FR\r\nPBand=" + band + "\r\n" + header + "[QSORecords;9]\r\n" + records;
}

struct EdiCase {
  const char* what;
  std::string log;
  int status;
  std::string out;  // exact
  std::string err;  // a part of it, "" when it must be empty
};

TEST(CliEdi, PointsAndClaimsOfEveryKind) {
  const std::string ok = "240504;1400;OZ2DEF;1;59;001;59;001;;JO55WW;44;;;;\r\n";
  // Line 4 is the first of `header`; the records follow the [QSORecords] line.
  const EdiCase cases[] = {
      {"a 4-character locator is scored at its centre on 144 MHz",
       Log("144 MHz", "CQSOP=96\r\n", "240504;1400;DL1A;1;59;001;59;001;;JO55;96;;;;\r\n"), 0, "", ""},
      {"and invalid on 50 MHz",
       Log("50 MHz", "CQSOP=96\r\n", "240504;1400;DL1A;1;59;001;59;001;;JO55;96;;N;;\r\n"), 1,
       "line 6: DL1A JO55: logged 96 points, computed 0\n"
       "line 6: DL1A: marked a new WWL (N) but scores 0 points now; the multipliers are left as they are\n"
       "line 4: CQSOP: claimed 96, computed 0\n",
       ""},
      {"a missing, a malformed and an impossible locator score 0",
       Log("432 MHz", "CQSOs=0;1\r\n",
           "240504;1400;DL1A;1;59;001;59;001;;;0;;;;\r\n"
           "240504;1401;DL1B;1;59;002;59;002;;JO5;7;;;;\r\n"
           "240504;1402;DL1C;1;59;003;59;003;;ZZ99ZZ;0;;;;\r\n"),
       1, "line 7: DL1B JO5: logged 7 points, computed 0\n", ""},
      {"CQSOs counts the valid contacts; its band multiplier stays and multiplies the points",
       Log("144 MHz", "CQSOs=2;2\r\nCQSOP=88\r\n",
           ok + "240504;1401;DL1B;1;59;002;59;002;;JO55WW;0;;;;D\r\n"),
       1,
       "line 7: OZ2DEF JO55WW: logged 44 points, computed 88\n"
       "line 4: CQSOs: claimed 2, computed 1\n",
       ""},
      {"the farthest contact, in whole km truncated", Log("144 MHz", "CODXC=OZ2DEF;JO55WW;44\r\n", ok), 1,
       "line 4: CODXC: claimed OZ2DEF;JO55WW;44, computed OZ2DEF;JO55WW;43\n", ""},
      {"of two as far, either",
       Log("144 MHz", "CODXC=oz2xyz;jo55ww;43\r\n",
           ok + "240504;1401;OZ2XYZ;1;59;002;59;002;;JO55WW;44;;;;\r\n"),
       0, "", ""},
      {"claims the header does not make are not missed", Log("144 MHz", "", ok), 0, "", ""},
      {"a total that follows from nothing in the header is left alone",
       Log("144 MHz", "CQSOP=44\r\nCToSc=1000\r\n", ok), 0, "", "line 5: CToSc is left as it is"},
      {"a total with a bonus", Log("144 MHz", "CQSOP=40\r\nCWWLB=500\r\nCToSc=540\r\n", ok), 1,
       "line 4: CQSOP: claimed 40, computed 44\nline 6: CToSc: claimed 540, computed 544\n", ""},
      {"a total with a bonus and multipliers",
       Log("144 MHz", "CQSOP=40\r\nCWWLs=1;500;2\r\nCWWLB=500\r\nCDXCs=3;0;1\r\nCToSc=3240\r\n", ok), 1,
       "line 4: CQSOP: claimed 40, computed 44\nline 8: CToSc: claimed 3240, computed 3264\n", ""},
      // A count times its multiplier beyond any integer is no contest's factor, as any product of a
      // million or more is not: it does not make the total follow from the claims.
      {"a count and a multiplier whose product is beyond any integer",
       Log("144 MHz", "CQSOP=44\r\nCWWLs=1000000000000;0;1000000000000\r\nCToSc=1000\r\n", ok), 0, "",
       "line 6: CToSc is left as it is"},
      {"and one that would wrap round to a factor of 2",
       Log("144 MHz", "CQSOP=40\r\nCWWLs=77158673929;0;239075442\r\nCToSc=80\r\n", ok), 1,
       "line 4: CQSOP: claimed 40, computed 44\n", "line 6: CToSc is left as it is"},
  };
  for (const EdiCase& c : cases) {
    const CliRun run = RunCliWith({"edi"}, c.log);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
    EXPECT_EQ(run.out, c.out) << c.what;
    if (c.err.empty())
      EXPECT_EQ(run.err, "") << c.what;
    else
      EXPECT_NE(run.err.find(c.err), std::string::npos) << c.what << "\nstderr: " << run.err;
  }
}

// Logs as real loggers write them, off the letter of the format: read, their own bytes kept.
struct RealLogCase {
  const char* what;
  std::string log;
  int status;           // of the check
  std::string out;      // of the check, exact
  std::string err;      // of the check, exact
  std::string fixed;    // what --fix writes
  std::string summary;  // a part of what --fix says on standard error
};

TEST(CliEdi, RealLogsAsTheyCome) {
  const std::string ok = "240504;1400;OZ2DEF;1;59;001;59;001;;JO55WW;44;;;;\r\n";
  const std::string doubled = "240504;1400;OZ2DEF;1;59;001;59;001;;JO55WW;88;;;;\r\n";
  const std::string blank = " ;;;;;;;;;;;;;;\r\n";
  const std::string regitest = "[REGITEST;1]" + Log("144 MHz", "CQSOP=44\r\n", ok).substr(12);
  const std::string commented =
      "# made by a logger\r\n#\r\n# of its own\r\n" + Log("144 MHz", "CQSOP=4\r\n", ok);
  const RealLogCase cases[] = {
      {"a comma for the semicolon of CQSOs: its multiplier counts",
       Log("144 MHz", "CQSOs=1,2\r\nCQSOP=88\r\n", doubled), 0, "", "",
       Log("144 MHz", "CQSOs=1,2\r\nCQSOP=88\r\n", doubled), "claimed 88, computed 88"},
      {"and its count corrected, the comma and multiplier kept",
       Log("144 MHz", "CQSOs=7 ,2\r\nCQSOP=88\r\n", doubled), 1, "line 4: CQSOs: claimed 7, computed 1\n", "",
       Log("144 MHz", "CQSOs=1,2\r\nCQSOP=88\r\n", doubled), "0 corrected"},
      {"an I for the 1 of REG1TEST", regitest, 0, "",
       "gridcalc-cli: line 1: the identifier is REGITEST, an I for the 1 of REG1TEST; read as an EDI log\n",
       regitest, "claimed 44, computed 44"},
      {"comment lines before the identifier", commented, 1, "line 7: CQSOP: claimed 4, computed 44\n",
       "gridcalc-cli: line 1: 3 comment lines (#) before the identifier line; read as an EDI log\n",
       Replaced(commented, {{"CQSOP=4", "CQSOP=44"}}), "claimed 4, computed 44"},
      {"records of blanks are no contacts, said once; the claims are still fixed",
       Log("144 MHz", "CQSOs=3;1\r\nCQSOP=4\r\n", blank + ok + blank), 1,
       "line 5: CQSOP: claimed 4, computed 44\nline 4: CQSOs: claimed 3, computed 1\n",
       "gridcalc-cli: line 7: 2 records of blank fields, the first here, are no contacts; left as they are\n",
       Log("144 MHz", "CQSOs=1;1\r\nCQSOP=44\r\n", blank + ok + blank), "1 contacts (0 duplicate"},
      {"one record of blanks", Log("144 MHz", "", ok + blank), 0, "",
       "gridcalc-cli: line 6: a record of blank fields is no contact; left as it is\n",
       Log("144 MHz", "", ok + blank), "1 contacts"},
      {"an empty claim is one not made: not reported, not filled",
       Log("144 MHz", "CQSOP=  \r\nCODXC=\r\nCToSc=\r\n", ok), 0, "", "",
       Log("144 MHz", "CQSOP=  \r\nCODXC=\r\nCToSc=\r\n", ok), "QSO points claimed 44, computed 44"},
  };
  for (const RealLogCase& c : cases) {
    const CliRun check = RunCliWith({"edi"}, c.log);
    EXPECT_EQ(check.status, c.status) << c.what << "\n" << check.err;
    EXPECT_EQ(check.out, c.out) << c.what;
    EXPECT_EQ(check.err, c.err) << c.what;
    const CliRun fix = RunCliWith({"edi", "--fix"}, c.log);
    EXPECT_EQ(fix.status, 0) << c.what << "\n" << fix.err;
    EXPECT_EQ(fix.out, c.fixed) << c.what;
    EXPECT_NE(fix.err.find(c.summary), std::string::npos) << c.what << "\nstderr: " << fix.err;
  }
}

TEST(CliEdi, LinesThatCannotBeReadAreReportedAndCopied) {
  const std::string log = Log("144 MHz", "CQSOP=1\r\n",
                              "240504;1400;OZ2DEF;1;59;001;59;001;;JO55WW;4;;;;\r\n"
                              "240504;1401;DL1B;1;59;002\r\n"
                              "241304;1402;DL1C;1;59;003;59;003;;JO55WW;44;;;;\r\n");
  const CliRun check = RunCliWith({"edi"}, log);
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out,
            "line 6: OZ2DEF JO55WW: logged 4 points, computed 44\n"
            "line 4: CQSOP: claimed 1, computed 44\n");
  EXPECT_NE(check.err.find("line 7: the QSO record has 6 fields, 15 are needed"), std::string::npos)
      << check.err;
  EXPECT_NE(check.err.find("line 8: the date \"241304\" cannot be read"), std::string::npos) << check.err;
  // The readable record is corrected; the header's claims are not, as the unread lines may count.
  const CliRun fixed = RunCliWith({"edi", "--fix"}, log);
  EXPECT_EQ(fixed.status, 1);
  EXPECT_EQ(fixed.out, Replaced(log, {{"JO55WW;4;", "JO55WW;44;"}}));
  EXPECT_NE(fixed.err.find("the header's claims are left as they are: 2 QSO records"), std::string::npos);

  for (const std::string& other :
       {std::string("ADIF export\n<EOR>\n"), std::string(""), std::string("\x1b[2J")}) {
    const CliRun run = RunCliWith({"edi", "--fix"}, other);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");  // no log: nothing written
    EXPECT_NE(run.err.find("line 1: not an EDI log"), std::string::npos) << run.err;
  }
  // Bytes of the file in a message are shown, never sent to the terminal.
  const CliRun escaped = RunCliWith(
      {"edi"}, Log("144 MHz", "", "240504;1400;\x1b[2J\x9b\x07;1;59;001;59;001;;JO55WW;4;;;;\r\n"));
  EXPECT_NE(escaped.out.find("line 5: \\x1b[2J\\x9b\\x07 JO55WW"), std::string::npos) << escaped.out;
}

TEST(CliEdi, OutputFileAndInPlace) {
  char directory[] = "/tmp/gridcalc-edi-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string log = std::string(directory) + "/log.edi";
  const std::string copy = std::string(directory) + "/fixed.edi";
  WriteWholeFile(log, WithCrLf(kWrongLog));
  ASSERT_EQ(chmod(log.c_str(), 0640), 0);

  const CliRun to_file = RunCliWith({"edi", log, "--fix", "-o", copy});
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(ReadWholeFile(copy), WithCrLf(kFixedLog));
  EXPECT_EQ(ReadWholeFile(log), WithCrLf(kWrongLog));

  const CliRun in_place = RunCliWith({"edi", "--fix", "--in-place", log});
  EXPECT_EQ(in_place.status, 0) << in_place.err;
  EXPECT_EQ(ReadWholeFile(log), WithCrLf(kFixedLog));
  struct stat info {};
  ASSERT_EQ(stat(log.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(RunCliWith({"edi", log}).status, 0);

  // A write that cannot be done leaves the log and no temporary behind.
  const std::string missing = std::string(directory) + "/no/such/dir.edi";
  const CliRun failed = RunCliWith({"edi", log, "--fix", "-o", missing});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("cannot write"), std::string::npos) << failed.err;

  const std::vector<std::vector<std::string>> usage = {
      {"edi", "--in-place", "--fix"},  // standard input cannot be replaced
      {"edi", log, "-o", copy},        // -o needs --fix
      {"edi", log, "--in-place"},      // so does --in-place
      {"edi", log, "--fix", "--in-place", "-o", copy},
  };
  for (const std::vector<std::string>& arguments : usage)
    EXPECT_EQ(RunCliWith(arguments, kWrongLog).status, 2) << arguments.back();
  EXPECT_EQ(RunCliWith({"edi", std::string(directory) + "/absent.edi"}).status, 1);

  std::remove(copy.c_str());
  std::remove(log.c_str());
  EXPECT_EQ(rmdir(directory), 0);  // nothing else was left in it
}

// A write that cannot finish (a file-size limit just below the corrected log's size, a directory the
// user cannot write) and an output that is the log itself: status 1 or 2 with a message, every file
// byte for byte as it was, nothing beside them.
TEST(CliEdi, AWriteThatCannotFinishLeavesEveryFileAsItWas) {
  char made[] = "/tmp/gridcalc-edi-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string directory = made;
  const std::string log = directory + "/log.edi", out = directory + "/out.edi";
  const std::string limit = "prlimit --fsize=" + std::to_string(kFixedLog.size() - 1);
  // Root may write anywhere: the program then runs as an unprivileged user who owns the files.
  const std::string plain = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
  const struct {
    const char* what;
    std::string prefix, arguments;
    bool read_only_directory;
    int status;
    std::string message;
  } cases[] = {
      {"--in-place under a size limit", limit, "edi --fix --in-place " + log, false, 1,
       "gridcalc-cli: cannot write " + log + ": File too large (the log is left as it was)\n"},
      {"-o under a size limit", limit, "edi --fix " + log + " -o " + out, false, 1,
       "gridcalc-cli: cannot write " + out + ": File too large\n"},
      {"--in-place in a read-only directory", plain, "edi --fix --in-place " + log, true, 1,
       "gridcalc-cli: " + log + ": cannot be replaced: Permission denied\n"},
      {"-o over a file in a read-only directory", plain, "edi --fix " + log + " -o " + out, true, 1,
       "gridcalc-cli: cannot write " + out + ": Permission denied\n"},
      {"-o the log itself", "", "edi --fix " + log + " -o " + log, false, 2,
       "gridcalc-cli: -o " + log + " is the log itself: use --in-place\n"},
      {"-o the log itself, as standard input", "", "edi --fix -o " + log + " < " + log, false, 2,
       "gridcalc-cli: -o " + log + " is the log itself: use --in-place\n"},
  };
  for (const auto& c : cases) {
    WriteWholeFile(log, kWrongLog);
    WriteWholeFile(out, "an older output\n");
    if (c.read_only_directory && geteuid() == 0) {
      ASSERT_EQ(chown(directory.c_str(), 65534, 65534), 0);
      ASSERT_EQ(chown(log.c_str(), 65534, 65534), 0);
      ASSERT_EQ(chown(out.c_str(), 65534, 65534), 0);
    }
    if (c.read_only_directory) {
      ASSERT_EQ(chmod(directory.c_str(), 0500), 0);
    }
    const CliRun run = RunProgram(c.prefix, c.arguments);
    chmod(directory.c_str(), 0700);
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.err, c.message) << c.what;
    EXPECT_EQ(ReadWholeFile(log), kWrongLog) << c.what;
    EXPECT_EQ(ReadWholeFile(out), "an older output\n") << c.what;
    std::remove(log.c_str());
    std::remove(out.c_str());
    for (const auto& left : std::filesystem::directory_iterator(directory)) {
      ADD_FAILURE() << c.what << ": " << left.path() << " was left beside the log";
      std::filesystem::remove(left.path());
    }
  }
  rmdir(directory.c_str());
}

}  // namespace
