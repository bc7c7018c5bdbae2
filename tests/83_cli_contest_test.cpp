// gridcalc-cli's --rule iaru-r1 on distance and batch: the rule's distance and points in every format,
// a same-square pair scored rather than refused, locators the rule cannot score, an unknown rule.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli_harness.h"

namespace {

struct RuleRun {
  std::vector<std::string> arguments;
  std::string input;
  int status;
  std::string out;  // exact
  std::string err;  // a part of it, or "" when it must be empty
};

TEST(CliRule, DistanceAndBatchCarryTheRulesDistanceAndPoints) {
  const RuleRun runs[] = {
      {{"distance", "JO55WW", "JO65FR", "--rule", "iaru-r1"},
       "",
       0,
       "JO55ww to JO65fr: 43.291 km (26.900 miles), bearings 122.16 and 302.64 degrees; iaru-r1 43.17 km, "
       "44 points\n",
       ""},
      // The same square: 1 point, and the ellipsoid's refusal said in the line, not as a failure.
      {{"distance", "JO55WW", "jo55ww", "--rule", "iaru-r1"},
       "",
       0,
       "JO55ww to JO55ww: the distance is zero: no bearings; iaru-r1 0.00 km, 1 point\n",
       ""},
      {{"--format", "tsv", "distance", "JO55WW", "JO65FR", "--rule", "iaru-r1"},
       "",
       0,
       "55.937500\t11.875000\t55.729167\t12.458333\t43.291\t26.900\t122.16\t302.64\tformula\tiaru-r1\t43."
       "17\t44\n",
       ""},
      // The columns stay where they are for a pair only the rule answers, the long path's too.
      {{"--format", "tsv", "distance", "JO55WW", "JO55WW", "--rule", "iaru-r1", "--long-path"},
       "",
       0,
       "55.937500\t11.875000\t55.937500\t11.875000\t\t\t\t\t\t\t\t\t\tiaru-r1\t0.00\t1\n",
       ""},
      // Coordinates are scored as the 6-character squares that hold them (JO52AA and JO63AA).
      {{"--format", "tsv", "distance", "52.01", "10.01", "53.01", "12.01", "--rule", "iaru-r1"},
       "",
       0,
       "52.010000\t10.010000\t53.010000\t12.010000\t175.549\t109.081\t49.88\t231.46\tformula\tiaru-r1\t175."
       "14\t176\n",
       ""},
      {{"distance", "JO", "JO65FR", "--rule", "iaru-r1"},
       "",
       1,
       "",
       "the rule iaru-r1 needs locators of 4 or 6 characters"},
      {{"distance", "JO55WW", "JO65FR", "--rule", "iaru-r2"}, "", 2, "", "--rule"},
      {{"batch", "--rule", "iaru"}, "JO55WW JO65FR\n", 2, "", "--rule"},
      {{"--format", "tsv", "batch", "--rule", "iaru-r1", "--from", "JO55WW"},
       "JO65FR\njo55ww\nJO65\nJO\n",
       1,
       "55.937500\t11.875000\t55.729167\t12.458333\t43.291\t26.900\t122.16\t302.64\tformula\tiaru-r1\t43."
       "17\t44\n"
       "55.937500\t11.875000\t55.937500\t11.875000\t\t\t\t\t\tiaru-r1\t0.00\t1\n"
       "55.937500\t11.875000\t55.500000\t13.000000\t85.854\t53.347\t124.10\t305.03\tformula\tiaru-r1\t85."
       "62\t86\n"
       "error\tthe rule iaru-r1 needs locators of 4 or 6 characters\n",
       "line 4: the rule iaru-r1 needs locators of 4 or 6 characters"},
      // Without the rule the same square stays refused.
      {{"distance", "JO55WW", "JO55WW"}, "", 1, "", "the distance is zero"},
  };
  for (const RuleRun& run : runs) {
    std::string shown;
    for (const std::string& argument : run.arguments)
      shown += argument + " ";
    const CliRun result = RunCliWith(run.arguments, run.input);
    EXPECT_EQ(result.status, run.status) << shown << result.err;
    EXPECT_EQ(result.out, run.out) << shown;
    if (run.err.empty())
      EXPECT_EQ(result.err, "") << shown;
    else
      EXPECT_NE(result.err.find(run.err), std::string::npos) << shown << "\nstderr: " << result.err;
  }
}

TEST(CliRule, JsonFieldsReadBack) {
  const CliRun run = RunCliWith({"--format", "json", "batch", "--rule", "iaru-r1"},
                                "JO55WW JO65FR\nJO55WW JO55WW\nAA00AA JR09AX\n");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<nlohmann::json> objects;
  for (std::size_t start = 0; start < run.out.size();) {
    const std::size_t end = run.out.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    objects.push_back(nlohmann::json::parse(run.out.substr(start, end - start)));
    start = end + 1;
  }
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]["rule"], "iaru-r1");
  EXPECT_EQ(objects[0]["rule_km"], 43.17);
  EXPECT_EQ(objects[0]["points"], 44);
  EXPECT_EQ(objects[0]["km"], 43.291);
  // The same square: the ellipsoid's fields give way to its refusal.
  EXPECT_FALSE(objects[1].contains("km"));
  EXPECT_EQ(objects[1]["refusal"], "the distance is zero: no bearings");
  EXPECT_EQ(objects[1]["points"], 1);
  EXPECT_EQ(objects[1]["line"], 2);
  EXPECT_EQ(objects[2]["rule_km"], 20016.0);
  EXPECT_EQ(objects[2]["points"], 20017);
}

}  // namespace
