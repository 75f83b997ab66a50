#pragma once
// The privacy scan's look at one sampled frame: the text of a horizontal band of it is recognised,
// the sensitive-text classifier names the sensitive parts of every line, each part's box is cut out
// of its line, values written to the right of a caption such as "Password" are found too, and so
// are values a terminal wrapped onto the next line. The result is the frame's sightings,
// rectangles in unit coordinates of the frame (top-left origin).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Privacy/RedactionSighting.h"
#include "core/Privacy/SensitiveMatch.h"
#include "core/Privacy/SensitiveTextClassifier.h"
#include "core/Util/RectF.h"
#include "platform/media/PixelBuffer.h"
#include "platform/vision/TextRecognizer.h"

namespace vx::RedactionScanner {

// A closed range of fractions of the frame height from the top: 0 is the top row, 1 the bottom.
struct Band {
  double lower = 0;
  double upper = 1;
  static constexpr Band whole() { return {0, 1}; }
  bool isWhole() const { return lower <= 0 && upper >= 1; }
  bool operator==(const Band&) const = default;
};

// What every look at a frame shares within one scan.
struct FrameReading {
  const SensitiveTextClassifier& classifier;
  // The installation's key for the fingerprints of found text.
  std::span<const std::uint8_t> fingerprintKey;
  // The smallest text looked for, a fraction of the frame height.
  float minimumTextHeight = 0.006f;
};

// Caption pairing: a value starts this close to the right of its caption (fractions of the frame
// width), lies on its row, and is long enough to be one.
constexpr double kCaptionOverlap = 0.002;
constexpr double kCaptionReach = 0.35;
constexpr double kCaptionRowTolerance = 0.6;
constexpr std::size_t kMinimumCaptionedValue = 6;
// A captioned value already covered by a finding this much is not reported again.
constexpr double kCaptionDuplicateOverlap = 0.3;

// A hexadecimal digest (a commit id, a checksum) the recogniser misread in a character or two
// ("…cZe6b4d7F9a": Z for 2) no longer looks like one and would pass for a random secret. A run of
// at least kDigestLength letters and digits with at most kDigestMisreads characters outside the
// hexadecimal digits, each a known look-alike of one, has those read as the digits they resemble.
// Other text is returned unchanged; the UTF-16 length never changes.
constexpr std::size_t kDigestLength = 32;
constexpr std::size_t kDigestMisreads = 2;
std::string foldMisreadDigests(std::string_view text);

// A line reaches the text's right edge within this many of its characters, and the line it wraps
// onto starts within as many of where it starts.
constexpr double kWrapEdgeCharacters = 1.5;
// The wrapped line's top lies at least this share of the line's height below the line's top, and
// at most this share below its bottom; the two are as high within this share.
constexpr double kWrapBelow = 0.5;
constexpr double kWrapGap = 0.8;
constexpr double kWrapHeightShare = 0.35;
// Lines of one row have their middles within this share of the line's height.
constexpr double kWrapRowShare = 0.3;
// The lines that tell where a text's right edge is lie within this many line heights.
constexpr double kWrapColumnReach = 8;

// Whether `line` wraps onto `next` (both of `lines`, in a frame `frameWidth` pixels wide): `next`
// lies just below it, as high, starting where `line`'s row starts, and `line` ends at the text's
// right edge (the screen's, or that of the widest line starting where `next` does).
bool continuesOnto(const RecognizedLine& line, const RecognizedLine& next,
                   std::span<const RecognizedLine> lines, double frameWidth);

// The smallest text height asked for within a band, as a fraction of the band: the frame's
// minimum over the band's height (at least 0.01), at most 1.
float bandTextHeight(float minimumTextHeight, Band rows);

// The sightings of the text recognised in `rows` of the frame at source time `t`, in the order
// made. A failed recognition gives none; it is not an error of the scan.
std::vector<RedactionSighting> recognise(const PixelBuffer& frame, Band rows, double t,
                                         TextRecognizer& recognizer, const FrameReading& reading);

// The sightings of lines already recognised, in a frame of `frameSize` pixels.
std::vector<RedactionSighting> sightings(std::span<const RecognizedLine> lines, SizeF frameSize, double t,
                                         const FrameReading& reading);

// The box of a match in its line (pixels): the characters of the range, widened by one average
// character of their word on each side but never beyond the word nor over the characters beside
// the range; the range's own box when the words have none; none when the range is empty or
// reaches past the text.
std::optional<RectF> matchBox(UTF16Range range, const RecognizedLine& line);

// A cover's margin may reach this far (pixels) into the box of the character beside its text: the
// recogniser's boxes of a monospaced line are its cells, which the ink of a wide character fills to
// the edge, and they may lie a pixel short of the ink.
constexpr double kNeighbourReach = 1.0;

// The room beside a match's `box` (pixels) up to kNeighbourReach into the nearest characters on its
// line that are not whitespace, as fractions of the frame's `frameWidth`; none on a side with no
// such character.
SideRoom matchRoom(UTF16Range range, const RectF& box, const RecognizedLine& line, double frameWidth);

}  // namespace vx::RedactionScanner
