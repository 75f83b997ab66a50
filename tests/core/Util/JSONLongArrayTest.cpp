// Long arrays are written and read in parts, on several threads: the bytes, the values and the
// first error must be those of going through the elements one after another.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/Util/JSONCoding.h"

namespace vx::JSONLongArrayTests {
namespace {

// More elements than one part holds, so that a machine with several processors splits them.
constexpr std::size_t kLong = 3 * JSONWriter::kManyElements + 5;

struct Sample {
  double time = 0;
  std::int64_t count = 0;
  std::string label;
  std::vector<double> marks;
  static Sample decode(const JSONReader& r) {
    return {r.required<double>("time"), r.value<std::int64_t>("count", 0), r.value<std::string>("label", ""),
            r.value<std::vector<double>>("marks", {})};
  }
  void encode(JSONWriter& w) const {
    // Written out of order, so that each element's keys are sorted on their own.
    w.set("time", time);
    w.set("marks", marks);
    w.set("label", label);
    w.set("count", count);
  }
  bool operator==(const Sample&) const = default;
};

struct Holder {
  std::vector<Sample> items;
  static Holder decode(const JSONReader& r) { return {r.required<std::vector<Sample>>("items")}; }
  void encode(JSONWriter& w) const { w.set("items", items); }
};

// `badText`: some labels hold a byte that is not UTF-8, which is written as U+FFFD.
std::vector<Sample> longSamples(bool badText) {
  std::vector<Sample> samples(kLong);
  for (std::size_t i = 0; i < kLong; ++i) {
    Sample& s = samples[i];
    s.time = i % 3 == 0 ? static_cast<double>(i) : i / 7.0 + 1e-9 * static_cast<double>(i % 11);
    s.count = static_cast<std::int64_t>(i) - 20000;
    s.label = i % 1000 == 1 ? std::string("quote \" tab \t") + (badText ? " bad \xFF" : "")
                            : "s" + std::to_string(i % 17);
    if (i % 5000 == 2) s.marks = {-0.0, 0.1, 3};
  }
  // Two elements hold a long array of their own: the first, which is written into the outer stream
  // itself while the other parts are written on their threads, and one in the middle.
  samples.front().marks.assign(kLong, 0.5);
  samples[kLong / 2].marks.assign(kLong, 0.5);
  return samples;
}

// The text the elements make one by one (each through the writer of short arrays), joined.
std::string joinedOneByOne(const std::vector<Sample>& samples, JSONLayout layout) {
  std::string text = "{\"items\":[";
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (i > 0) text += ',';
    Sample shortMarks = samples[i];
    shortMarks.marks.resize(std::min<std::size_t>(shortMarks.marks.size(), 3));
    std::string element = *encodeJSON(shortMarks, layout);
    if (shortMarks.marks.size() != samples[i].marks.size()) {
      // The long inner array, written as the short writer writes its values.
      std::string marks = "[";
      for (std::size_t k = 0; k < samples[i].marks.size(); ++k) marks += k > 0 ? ",0.5" : "0.5";
      marks += "]";
      const std::string shortForm = "\"marks\":[0.5,0.5,0.5]";
      element.replace(element.find(shortForm), shortForm.size(), "\"marks\":" + marks);
    }
    text += element;
  }
  return text + "]}";
}

TEST(JSONLongArray, WritesTheBytesOfWritingElementAfterElement) {
  const Holder holder{longSamples(true)};
  for (JSONLayout layout : {JSONLayout::sorted, JSONLayout::fieldOrder}) {
    const auto text = encodeJSON(holder, layout);
    ASSERT_TRUE(text);
    EXPECT_TRUE(*text == joinedOneByOne(holder.items, layout)) << "layout " << static_cast<int>(layout);
  }
}

TEST(JSONLongArray, ReadsBackWhatWasWritten) {
  const Holder holder{longSamples(false)};
  const auto back = decodeJSON<Holder>(*encodeJSON(holder));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->items == holder.items);
}

TEST(JSONLongArray, TheFirstUnwritableElementIsTheErrorKept) {
  struct Case {
    std::size_t nanAt, infinityAt;
    const char* message;
  };
  for (const Case& c : {Case{kLong / 4, kLong * 3 / 4, "Unable to encode Double.nan directly in JSON."},
                        Case{kLong - 1, 1, "Unable to encode Double.infinity directly in JSON."}}) {
    std::vector<double> values(kLong, 0.25);
    values[c.nanAt] = std::nan("");
    values[c.infinityAt] = std::numeric_limits<double>::infinity();
    const auto text = encodeJSON(values);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().debugDescription, c.message);
  }
}

TEST(JSONLongArray, TheFirstUnreadableElementIsTheErrorKept) {
  struct Case {
    std::size_t firstAt;
    std::string first;
    std::size_t laterAt;
    std::string later;
    std::string described;
  };
  const std::size_t early = kLong / 5, late = kLong - 2;
  const Case cases[] = {
      {early, R"({"time":"soon"})", late, R"({"count":1})",
       "items." + std::to_string(early) + ".time: Expected to decode Double but found a string instead."},
      {early, R"({"count":1})", late, R"({"time":"soon"})",
       "items." + std::to_string(early) + ".time: missing"},
      {early, "null", late, "7",
       "items." + std::to_string(early) + ": Expected Dictionary value but found null instead."},
      {late, R"({"time":1,"count":1.5})", late + 1, "null",
       "items." + std::to_string(late) + ".count: Parsed JSON number <1.5> does not fit in Int."},
  };
  for (const Case& c : cases) {
    std::string text = "{\"items\":[";
    for (std::size_t i = 0; i < kLong; ++i) {
      if (i > 0) text += ',';
      text += i == c.firstAt ? c.first : i == c.laterAt ? c.later : "{\"time\":" + std::to_string(i) + "}";
    }
    text += "]}";
    const auto read = decodeJSON<Holder>(text);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().describe(), c.described);
  }
}

}  // namespace
}  // namespace vx::JSONLongArrayTests
