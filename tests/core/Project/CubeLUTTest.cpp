#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <unordered_set>

#include "core/Project/CubeLUT.h"

namespace vx {
namespace {

using Kind = CubeLUT::ParseError::Kind;

// The eight rows of the 2-point identity, red fastest.
constexpr const char* kIdentityRows = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

std::string rows(std::int64_t count, const char* row = "0.5 0.25 0.125\n") {
  std::string text;
  for (std::int64_t i = 0; i < count; ++i) text += row;
  return text;
}

CubeLUT withTitle(CubeLUT table, std::optional<std::string> title) {
  table.title = std::move(title);
  return table;
}

TEST(CubeLUTParse, ReadsTablesWhateverTheirLayout) {
  const CubeLUT identity = CubeLUT::identity(2);
  struct Case {
    const char* name;
    std::string text;
    CubeLUT expected;
  };
  const Case cases[] = {
      {"smallest file", std::string("LUT_3D_SIZE 2\n") + kIdentityRows, identity},
      {"lower-case keyword", std::string("lut_3d_size 2\n") + kIdentityRows, identity},
      {"quoted title", std::string("TITLE \"Teal \"night\" grade\"\nLUT_3D_SIZE 2\n") + kIdentityRows,
       withTitle(identity, "Teal \"night\" grade")},
      {"bare title, later one wins",
       std::string("TITLE first\ntitle   second one  \nLUT_3D_SIZE 2\n") + kIdentityRows,
       withTitle(identity, "second one")},
      {"rows before the keywords", std::string(kIdentityRows) + "LUT_3D_SIZE 2\n", identity},
      {"later size line wins", std::string("LUT_3D_SIZE 5\nLUT_3D_SIZE +2\n") + kIdentityRows, identity},
      {"comments, blanks and input ranges",
       std::string("# made by hand\n\n  \t \nLUT_3D_INPUT_RANGE 0 4\nLUT_1D_INPUT_RANGE 0 1\n\tLUT_3D_SIZE 2 "
                   "extra\n") +
           kIdentityRows + "   # trailing comment\n",
       identity},
      {"unit domain changes nothing",
       std::string("DOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\nLUT_3D_SIZE 2\n") + kIdentityRows, identity},
      {"two-number domain is ignored", std::string("DOMAIN_MAX 2 2\nLUT_3D_SIZE 2\n") + kIdentityRows,
       identity},
      {"number forms and trailing words",
       "LUT_3D_SIZE 2\n0.0 +0 -0e0\n1. .0 0E+3\n0 1e0 0\n10e-1 1 0 # same row\n0 0 1 word\n1 0 1\n0 1 1\n1 1 "
       "1\n",
       identity},
      {"CR LF", "LUT_3D_SIZE 2\r\n0 0 0\r\n1 0 0\r\n0 1 0\r\n1 1 0\r\n0 0 1\r\n1 0 1\r\n0 1 1\r\n1 1 1\r\n",
       identity},
      {"CR, VT, FF", "LUT_3D_SIZE 2\r0 0 0\v1 0 0\f0 1 0\r1 1 0\r0 0 1\r1 0 1\r0 1 1\r1 1 1", identity},
      {"NEL, LINE and PARAGRAPH SEPARATOR",
       "LUT_3D_SIZE 2\u20280 0 0\u20291 0 0\u00850 1 0\u20281 1 0\u20280 0 1\u20281 0 1\u20280 1 1\u20281 1 "
       "1",
       identity},
  };
  for (const Case& c : cases) {
    const auto table = CubeLUT::parse(c.text);
    ASSERT_TRUE(table) << c.name << ": " << table.error().message();
    EXPECT_EQ(*table, c.expected) << c.name;
  }
}

TEST(CubeLUTParse, DomainRescalesEachChannel) {
  std::string doubled = "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\nLUT_3D_SIZE 2\n";
  doubled += kIdentityRows;
  const auto halved = CubeLUT::parse(doubled);
  ASSERT_TRUE(halved);
  for (std::size_t i = 0; i < halved->values.size(); ++i)
    EXPECT_EQ(halved->values[i], CubeLUT::identity(2).values[i] / 2) << i;

  // Per channel.
  std::string text = "DOMAIN_MIN -1 0 0.5\nDOMAIN_MAX 1 4 1.5\nLUT_3D_SIZE 2\n";
  text += rows(8, "1 2 0.5\n");
  const auto mixed = CubeLUT::parse(text);
  ASSERT_TRUE(mixed);
  EXPECT_FLOAT_EQ(mixed->values[0], 1.0f);
  EXPECT_FLOAT_EQ(mixed->values[1], 0.5f);
  EXPECT_FLOAT_EQ(mixed->values[2], 0.0f);
}

// A flat channel once divided by a smallest span and turned ordinary rows into 1e6 or infinity.
TEST(CubeLUTParse, ADomainThatEnclosesNoRangeIsRefused) {
  for (const char* domain :
       {"DOMAIN_MIN 0 0 0.5\nDOMAIN_MAX 1 1 0.5\n", "DOMAIN_MIN 0 1 0\nDOMAIN_MAX 1 0 1\n",
        "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 0 0 0\n", "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 1e-38 1 1\n",
        "DOMAIN_MIN -3e38 0 0\nDOMAIN_MAX 3e38 1 1\n"}) {
    const auto table = CubeLUT::parse(std::string(domain) + "LUT_3D_SIZE 2\n" + rows(8, "3e38 1 0.9\n"));
    ASSERT_FALSE(table) << domain;
    EXPECT_EQ(table.error(), CubeLUT::ParseError::badDomain()) << domain;
    EXPECT_EQ(table.error().message(), "The .cube file's DOMAIN_MIN and DOMAIN_MAX don't enclose a range.");
  }
}

TEST(CubeLUTParse, FailsWithTheFirstFaultOrTheFinalChecks) {
  struct Case {
    const char* name;
    std::string text;
    CubeLUT::ParseError error;
    const char* message;
  };
  const std::string badNumbers = "0x1p-1 0 0";
  const std::string longLine =
      "1 2 " + std::string(40, 'x') + " \u00e9\u0301\u00e9\u0301 " + std::string(30, 'y');
  const Case cases[] = {
      {"empty text", "", CubeLUT::ParseError::noSize(), "This isn't a 3D .cube file (no LUT_3D_SIZE)."},
      {"only comments", "# nothing\n\n", CubeLUT::ParseError::noSize(), nullptr},
      {"fractional size", "LUT_3D_SIZE 2.0\n" + std::string(kIdentityRows), CubeLUT::ParseError::noSize(),
       nullptr},
      {"size without value", "LUT_3D_SIZE\n" + std::string(kIdentityRows), CubeLUT::ParseError::noSize(),
       nullptr},
      {"size 1", "LUT_3D_SIZE 1\n0 0 0\n", CubeLUT::ParseError::noSize(), nullptr},
      {"negative size", "LUT_3D_SIZE -2\n", CubeLUT::ParseError::noSize(), nullptr},
      {"size beyond 64 bits", "LUT_3D_SIZE 99999999999999999999\n", CubeLUT::ParseError::noSize(), nullptr},
      {"unset by a later line", "LUT_3D_SIZE 2\nLUT_3D_SIZE two\n" + std::string(kIdentityRows),
       CubeLUT::ParseError::noSize(), nullptr},
      {"1D table after a 3D size", "LUT_3D_SIZE 2\nLUT_1D_SIZE 2\n" + std::string(kIdentityRows),
       CubeLUT::ParseError::noSize(), nullptr},
      {"66 a side", "LUT_3D_SIZE 66\n" + std::string(kIdentityRows), CubeLUT::ParseError::tooLarge(66),
       "A 66\u00b3 LUT is larger than Vexmara supports (65\u00b3)."},
      {"33 a side, one row missing", "LUT_3D_SIZE 33\n" + rows(35936),
       CubeLUT::ParseError::wrongCount(35937, 35936),
       "The .cube file should have 35937 entries but has 35936."},
      {"65 a side, one row too many", "LUT_3D_SIZE 65\n" + rows(274626),
       CubeLUT::ParseError::wrongCount(274625, 274626), nullptr},
      {"two numbers", "LUT_3D_SIZE 2\n0 0\n", CubeLUT::ParseError::badLine("0 0"),
       "Couldn't read this line of the .cube file: 0 0"},
      {"four numbers", "LUT_3D_SIZE 2\n\t0 0 0 0  \n", CubeLUT::ParseError::badLine("0 0 0 0"), nullptr},
      {"bad line before a late 1D size", "0 0\nLUT_1D_SIZE 2\n", CubeLUT::ParseError::badLine("0 0"),
       nullptr},
      {"not decimal numbers", "LUT_3D_SIZE 2\n" + badNumbers + "\n", CubeLUT::ParseError::badLine(badNumbers),
       nullptr},
      {"infinity and not-a-number", "LUT_3D_SIZE 2\ninf nan 0\n", CubeLUT::ParseError::badLine("inf nan 0"),
       nullptr},
      {"beyond a float", "LUT_3D_SIZE 2\n1e39 0 0\n", CubeLUT::ParseError::badLine("1e39 0 0"), nullptr},
      // 60 characters: the two e + acute pairs count one each.
      {"long line", "LUT_3D_SIZE 2\n" + longLine + "\n",
       CubeLUT::ParseError::badLine("1 2 " + std::string(40, 'x') + " \u00e9\u0301\u00e9\u0301 " +
                                    std::string(12, 'y')),
       nullptr},
  };
  for (const Case& c : cases) {
    const auto table = CubeLUT::parse(c.text);
    ASSERT_FALSE(table) << c.name;
    EXPECT_EQ(table.error(), c.error) << c.name << ": " << table.error().message();
    if (c.message) {
      EXPECT_EQ(table.error().message(), c.message) << c.name;
    }
  }
}

TEST(CubeLUTParse, TinyNumbersBecomeZero) {
  const auto table = CubeLUT::parse("LUT_3D_SIZE 2\n" + rows(8, "1e-60 -1e-50 1e-40\n"));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->values[0], 0.0f);
  EXPECT_EQ(table->values[1], 0.0f);
  EXPECT_GT(table->values[2], 0.0f);
}

TEST(CubeLUTIdentity, LatticeOrderIsRedFastest) {
  for (std::int64_t n : {2, 3, 17}) {
    const CubeLUT table = CubeLUT::identity(n);
    ASSERT_EQ(table.size, n);
    ASSERT_EQ(table.values.size(), static_cast<std::size_t>(3 * n * n * n));
    EXPECT_FALSE(table.title);
    const auto at = [&](std::int64_t r, std::int64_t g, std::int64_t b) {
      const float* v = table.values.data() + 3 * (r + n * (g + n * b));
      return CubeLUT::Color{v[0], v[1], v[2]};
    };
    const float last = static_cast<float>(n - 1);
    EXPECT_EQ(at(n - 1, 0, 1), (CubeLUT::Color{1, 0, 1 / last})) << n;
    EXPECT_EQ(at(1, n - 1, 0), (CubeLUT::Color{1 / last, 1, 0})) << n;
  }
  EXPECT_EQ(CubeLUT::identity(1).size, 2);
  EXPECT_EQ(CubeLUT::identity(-4).size, 2);
}

TEST(CubeLUTApply, IdentityClampsItsInputs) {
  const CubeLUT identity = CubeLUT::identity(2);
  struct Case {
    CubeLUT::Color in;
    CubeLUT::Color out;
  };
  const Case cases[] = {
      {{0.25f, 0.5f, 1.0f}, {0.25f, 0.5f, 1.0f}},
      {{-1, 2, 0.5f}, {0, 1, 0.5f}},
      {{1, 1, 1}, {1, 1, 1}},
      {{std::nanf(""), 0.75f, -0.0f}, {0, 0.75f, 0}},
  };
  for (const Case& c : cases) {
    const CubeLUT::Color out = identity.apply(c.in);
    EXPECT_FLOAT_EQ(out.r, c.out.r);
    EXPECT_FLOAT_EQ(out.g, c.out.g);
    EXPECT_FLOAT_EQ(out.b, c.out.b);
  }
}

TEST(CubeLUTApply, MalformedTablesGiveTheColourBack) {
  const CubeLUT::Color colour{0.2f, 0.4f, 0.6f};
  EXPECT_EQ((CubeLUT{3, std::vector<float>(3 * 26, 0.5f), std::nullopt}.apply(colour)), colour);
  EXPECT_EQ((CubeLUT{1, {0.5f, 0.5f, 0.5f}, std::nullopt}.apply(colour)), colour);
  EXPECT_EQ((CubeLUT{1 << 22, {}, std::nullopt}.apply(colour)), colour);
}

// Trilinear interpolation written the other way round: lerp along red, then green, then blue.
CubeLUT::Color referenceLookup(const CubeLUT& table, CubeLUT::Color in) {
  const std::int64_t n = table.size;
  double pos[3];
  std::int64_t lo[3];
  std::int64_t hi[3];
  const double channels[3] = {in.r, in.g, in.b};
  for (int c = 0; c < 3; ++c) {
    const double x = std::clamp(channels[c], 0.0, 1.0) * static_cast<double>(n - 1);
    lo[c] = static_cast<std::int64_t>(std::floor(x));
    hi[c] = std::min(lo[c] + 1, n - 1);
    pos[c] = x - static_cast<double>(lo[c]);
  }
  double out[3];
  for (int ch = 0; ch < 3; ++ch) {
    const auto v = [&](std::int64_t r, std::int64_t g, std::int64_t b) {
      return static_cast<double>(table.values[3 * (r + n * (g + n * b)) + ch]);
    };
    const auto alongRed = [&](std::int64_t g, std::int64_t b) {
      return v(lo[0], g, b) + pos[0] * (v(hi[0], g, b) - v(lo[0], g, b));
    };
    const auto alongGreen = [&](std::int64_t b) {
      return alongRed(lo[1], b) + pos[1] * (alongRed(hi[1], b) - alongRed(lo[1], b));
    };
    out[ch] = alongGreen(lo[2]) + pos[2] * (alongGreen(hi[2]) - alongGreen(lo[2]));
  }
  return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}

TEST(CubeLUTApply, MatchesAnIndependentTrilinearLookup) {
  std::mt19937 random(2107);
  std::uniform_real_distribution<float> value(-0.5f, 1.5f);
  for (std::int64_t n : {2, 5, 33}) {
    CubeLUT table{n, std::vector<float>(static_cast<std::size_t>(3 * n * n * n)), std::nullopt};
    for (float& v : table.values) v = value(random);
    std::vector<CubeLUT::Color> points = {{0, 0, 0}, {1, 1, 1}, {1, 0, 0.5f}, {-0.2f, 1.7f, 0.999f}};
    // Exactly on lattice points, where the lower index must stop one short of the top.
    for (std::int64_t i = 0; i < n; ++i) {
      const float p = static_cast<float>(i) / static_cast<float>(n - 1);
      points.push_back({p, 1 - p, p});
    }
    for (int i = 0; i < 500; ++i) points.push_back({value(random), value(random), value(random)});
    for (const CubeLUT::Color& p : points) {
      const CubeLUT::Color expected = referenceLookup(table, p);
      const CubeLUT::Color actual = table.apply(p);
      EXPECT_NEAR(actual.r, expected.r, 2e-5) << n << " at " << p.r << "," << p.g << "," << p.b;
      EXPECT_NEAR(actual.g, expected.g, 2e-5) << n;
      EXPECT_NEAR(actual.b, expected.b, 2e-5) << n;
    }
  }
}

TEST(CubeLUT, EqualTablesHashAlike) {
  const CubeLUT a = withTitle(CubeLUT::identity(2), "A");
  CubeLUT b = a;
  b.values[0] = -0.0f;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<CubeLUT>{}(a), std::hash<CubeLUT>{}(b));
  const std::unordered_set<CubeLUT> set = {a, CubeLUT::identity(2), withTitle(CubeLUT::identity(2), "")};
  EXPECT_EQ(set.size(), 3u);
}

}  // namespace
}  // namespace vx
