#include "core/Project/ImageHeader.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/Util/AtomicFile.h"
#include "core/Util/FileDescriptor.h"

namespace vx::ImageHeader {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bounds of the walks through a file, so that a crafted header cannot keep the reader busy.
constexpr int kMaximumJPEGSegments = 4096;
// Fill bytes (0xFF) may pad a marker; encoders write none or a few, so more than this in all is
// no header worth reading. They are read a block at a time, never byte by byte.
constexpr std::uint64_t kMaximumJPEGFill = 64 * 1024;
constexpr std::uint64_t kFillBlock = 256;
constexpr int kMaximumBoxes = 4096;
constexpr std::uint64_t kMaximumMetaBox = 16 * 1024 * 1024;

// Random access to the bytes of an image, from a file or from memory.
class Source {
 public:
  virtual ~Source() = default;
  // Exactly `length` bytes at `offset`, or nothing when the data ends before.
  virtual std::optional<Bytes> read(std::uint64_t offset, std::uint64_t length) = 0;
  virtual std::uint64_t size() const = 0;
};

class FileSource final : public Source {
 public:
  // Only a regular file: a FIFO or a device in its place is never waited on.
  explicit FileSource(const std::filesystem::path& file) {
    if (auto opened = AtomicFile::openRegularFile(file)) {
      size_ = static_cast<std::uint64_t>(std::max<off_t>(opened->second.st_size, 0));
      fd_ = std::move(opened->first);
    }
  }
  bool isOpen() const { return fd_.valid(); }
  std::optional<Bytes> read(std::uint64_t offset, std::uint64_t length) override {
    if (offset > size_ || length > size_ - offset) return std::nullopt;
    Bytes out(length);
    std::uint64_t used = 0;
    while (used < length) {
      const ssize_t n = ::pread(fd_.get(), out.data() + used, length - used, static_cast<off_t>(offset + used));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return std::nullopt;
      used += static_cast<std::uint64_t>(n);
    }
    return out;
  }
  std::uint64_t size() const override { return size_; }

 private:
  FileDescriptor fd_;
  std::uint64_t size_ = 0;
};

class MemorySource final : public Source {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::optional<Bytes> read(std::uint64_t offset, std::uint64_t length) override {
    if (offset > bytes_.size() || length > bytes_.size() - offset) return std::nullopt;
    const auto start = bytes_.begin() + static_cast<std::ptrdiff_t>(offset);
    return Bytes(start, start + static_cast<std::ptrdiff_t>(length));
  }
  std::uint64_t size() const override { return bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

std::uint32_t be16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] << 8 | p[1]); }
std::uint32_t be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint64_t be64(const std::uint8_t* p) { return static_cast<std::uint64_t>(be32(p)) << 32 | be32(p + 4); }
std::uint32_t le16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[1] << 8 | p[0]); }
std::uint32_t le24(const std::uint8_t* p) { return le16(p) | static_cast<std::uint32_t>(p[2]) << 16; }
std::uint32_t le32(const std::uint8_t* p) { return le24(p) | static_cast<std::uint32_t>(p[3]) << 24; }

bool startsWith(const Bytes& bytes, std::size_t at, std::string_view text) {
  return bytes.size() >= at + text.size() && std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
}

std::optional<Size2> positive(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return std::nullopt;
  return Size2{static_cast<std::int64_t>(width), static_cast<std::int64_t>(height)};
}

std::optional<Size2> png(Source& source) {
  // Signature, then the IHDR chunk: length, "IHDR", width, height.
  const auto head = source.read(0, 24);
  if (!head || !startsWith(*head, 0, "\x89PNG\r\n\x1a\n") || !startsWith(*head, 12, "IHDR"))
    return std::nullopt;
  return positive(be32(head->data() + 16), be32(head->data() + 20));
}

bool isStartOfFrame(std::uint8_t marker) {
  // SOF0…SOF15 but DHT (C4), JPG (C8) and DAC (CC), which share the range.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The marker that follows the 0xFF at `offset` and its fill bytes; `offset` ends past it. Nothing
// when the data ends first or the fill bytes of the whole walk exceed the bound.
std::optional<std::uint8_t> jpegMarker(Source& source, std::uint64_t& offset, std::uint64_t& fill) {
  ++offset;
  for (;;) {
    const std::uint64_t length = std::min(kFillBlock, source.size() - std::min(offset, source.size()));
    if (length == 0) return std::nullopt;
    const auto block = source.read(offset, length);
    if (!block) return std::nullopt;
    const auto marker = std::find_if(block->begin(), block->end(), [](std::uint8_t b) { return b != 0xFF; });
    const auto filled = static_cast<std::uint64_t>(marker - block->begin());
    fill += filled;
    if (fill > kMaximumJPEGFill) return std::nullopt;
    offset += filled;
    if (marker != block->end()) {
      ++offset;
      return *marker;
    }
  }
}

std::optional<Size2> jpeg(Source& source) {
  std::uint64_t offset = 2;
  std::uint64_t fill = 0;
  for (int segment = 0; segment < kMaximumJPEGSegments; ++segment) {
    auto prefix = source.read(offset, 1);
    if (!prefix || (*prefix)[0] != 0xFF) return std::nullopt;
    const auto found = jpegMarker(source, offset, fill);
    if (!found) return std::nullopt;
    const std::uint8_t marker = *found;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length follows
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;           // image data before any frame
    const auto length = source.read(offset, 2);
    if (!length || be16(length->data()) < 2) return std::nullopt;
    if (isStartOfFrame(marker)) {
      // Precision, then height, then width.
      const auto frame = source.read(offset + 2, 5);
      if (!frame) return std::nullopt;
      return positive(be16(frame->data() + 3), be16(frame->data() + 1));
    }
    offset += be16(length->data());
  }
  return std::nullopt;
}

std::optional<Size2> webp(Source& source) {
  const auto head = source.read(0, 30);
  if (!head) return std::nullopt;
  const std::uint8_t* p = head->data();
  if (startsWith(*head, 12, "VP8 ")) {
    // A key frame: a three-byte tag, the start code 9D 01 2A, then 14-bit width and height.
    if (p[23] != 0x9D || p[24] != 0x01 || p[25] != 0x2A) return std::nullopt;
    return positive(le16(p + 26) & 0x3FFF, le16(p + 28) & 0x3FFF);
  }
  if (startsWith(*head, 12, "VP8L")) {
    if (p[20] != 0x2F) return std::nullopt;
    const std::uint32_t bits = le32(p + 21);
    return positive((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  }
  if (startsWith(*head, 12, "VP8X")) return positive(le24(p + 24) + 1, le24(p + 27) + 1);
  return std::nullopt;
}

std::optional<Size2> tiff(Source& source, bool bigEndian) {
  const auto u16 = [&](const std::uint8_t* p) { return bigEndian ? be16(p) : le16(p); };
  const auto u32 = [&](const std::uint8_t* p) { return bigEndian ? be32(p) : le32(p); };
  const auto head = source.read(0, 8);
  if (!head) return std::nullopt;
  const std::uint64_t ifd = u32(head->data() + 4);
  const auto count = source.read(ifd, 2);
  if (!count) return std::nullopt;
  const std::uint32_t entries = u16(count->data());
  const auto table = source.read(ifd + 2, 12ull * entries);
  if (!table) return std::nullopt;
  std::uint64_t width = 0, height = 0;
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint8_t* entry = table->data() + 12 * i;
    const std::uint32_t tag = u16(entry);
    const std::uint32_t type = u16(entry + 2);
    // SHORT (3) or LONG (4), one value, held in the entry itself.
    if ((tag != 256 && tag != 257) || u32(entry + 4) != 1 || (type != 3 && type != 4)) continue;
    const std::uint64_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
    (tag == 256 ? width : height) = value;
  }
  return positive(width, height);
}

// An ISO base media box within a buffer: [bodyStart, end) holds its content.
struct Box {
  std::string_view type;
  std::size_t bodyStart = 0;
  std::size_t end = 0;
};

// The boxes that follow one another in bytes[from, to).
std::vector<Box> childBoxes(const Bytes& bytes, std::size_t from, std::size_t to) {
  std::vector<Box> boxes;
  std::size_t at = from;
  while (at + 8 <= to && boxes.size() < kMaximumBoxes) {
    std::uint64_t size = be32(bytes.data() + at);
    std::size_t header = 8;
    if (size == 1) {
      if (at + 16 > to) break;
      size = be64(bytes.data() + at + 8);
      header = 16;
    } else if (size == 0) {
      size = to - at;
    }
    if (size < header || size > to - at) break;
    boxes.push_back({std::string_view(reinterpret_cast<const char*>(bytes.data() + at + 4), 4), at + header,
                     at + static_cast<std::size_t>(size)});
    at += static_cast<std::size_t>(size);
  }
  return boxes;
}

const Box* find(const std::vector<Box>& boxes, std::string_view type) {
  const auto it = std::find_if(boxes.begin(), boxes.end(), [&](const Box& b) { return b.type == type; });
  return it == boxes.end() ? nullptr : &*it;
}

// The body of the top-level "meta" box, found by walking the file's boxes.
std::optional<Bytes> metaBox(Source& source) {
  std::uint64_t offset = 0;
  for (int i = 0; i < kMaximumBoxes && offset + 8 <= source.size(); ++i) {
    const auto header = source.read(offset, 16).or_else([&] { return source.read(offset, 8); });
    if (!header) return std::nullopt;
    std::uint64_t size = be32(header->data());
    std::uint64_t headerSize = 8;
    if (size == 1) {
      if (header->size() < 16) return std::nullopt;
      size = be64(header->data() + 8);
      headerSize = 16;
    } else if (size == 0) {
      size = source.size() - offset;
    }
    if (size < headerSize || size > source.size() - offset) return std::nullopt;
    if (i == 0 && !startsWith(*header, 4, "ftyp")) return std::nullopt;
    if (startsWith(*header, 4, "meta")) {
      if (size - headerSize > kMaximumMetaBox) return std::nullopt;
      return source.read(offset + headerSize, size - headerSize);
    }
    offset += size;
  }
  return std::nullopt;
}

// The "ispe" (image spatial extents) property of the primary item; the first one when the
// associations cannot be read.
std::optional<Size2> heif(Source& source) {
  const auto meta = metaBox(source);
  if (!meta || meta->size() < 4) return std::nullopt;
  const Bytes& bytes = *meta;
  const auto children = childBoxes(bytes, 4, bytes.size());  // after the full box's version and flags
  const Box* iprp = find(children, "iprp");
  if (!iprp) return std::nullopt;
  const auto properties = childBoxes(bytes, iprp->bodyStart, iprp->end);
  const Box* ipco = find(properties, "ipco");
  if (!ipco) return std::nullopt;
  const auto items = childBoxes(bytes, ipco->bodyStart, ipco->end);

  const auto extents = [&](const Box& box) -> std::optional<Size2> {
    if (box.type != "ispe" || box.end - box.bodyStart < 12) return std::nullopt;
    return positive(be32(bytes.data() + box.bodyStart + 4), be32(bytes.data() + box.bodyStart + 8));
  };

  std::optional<std::uint32_t> primary;
  if (const Box* pitm = find(children, "pitm"); pitm && pitm->end - pitm->bodyStart >= 6) {
    const std::uint8_t* p = bytes.data() + pitm->bodyStart;
    if (p[0] == 0) {
      primary = be16(p + 4);
    } else if (pitm->end - pitm->bodyStart >= 8) {
      primary = be32(p + 4);
    }
  }
  const Box* ipma = find(properties, "ipma");
  if (primary && ipma && ipma->end - ipma->bodyStart >= 8) {
    const std::uint8_t* p = bytes.data() + ipma->bodyStart;
    const std::uint8_t version = p[0];
    const bool wideIndex = p[3] & 1;
    const std::uint8_t* end = bytes.data() + ipma->end;
    const std::uint32_t entries = be32(p + 4);
    const std::uint8_t* at = p + 8;
    for (std::uint32_t e = 0; e < entries; ++e) {
      const std::size_t idSize = version < 1 ? 2 : 4;
      if (end - at < static_cast<std::ptrdiff_t>(idSize + 1)) break;
      const std::uint32_t item = idSize == 2 ? be16(at) : be32(at);
      const std::uint8_t count = at[idSize];
      at += idSize + 1;
      const std::size_t step = wideIndex ? 2 : 1;
      if (end - at < static_cast<std::ptrdiff_t>(count * step)) break;
      if (item == *primary) {
        for (std::uint8_t k = 0; k < count; ++k) {
          const std::uint32_t index = wideIndex ? be16(at + 2 * k) & 0x7FFF : at[k] & 0x7F;
          if (index >= 1 && index <= items.size()) {
            if (auto size = extents(items[index - 1])) return size;
          }
        }
        break;
      }
      at += count * step;
    }
  }
  for (const Box& box : items)
    if (auto size = extents(box)) return size;
  return std::nullopt;
}

std::optional<Size2> pixelSizeOf(Source& source) {
  const auto magic = source.read(0, 12).or_else([&] { return source.read(0, 4); });
  if (!magic) return std::nullopt;
  const Bytes& m = *magic;
  if (startsWith(m, 0, "\x89PNG")) return png(source);
  if (m[0] == 0xFF && m[1] == 0xD8) return jpeg(source);
  if (startsWith(m, 0, "RIFF") && startsWith(m, 8, "WEBP")) return webp(source);
  if (startsWith(m, 0, std::string_view("II*\0", 4))) return tiff(source, false);
  if (startsWith(m, 0, std::string_view("MM\0*", 4))) return tiff(source, true);
  if (startsWith(m, 4, "ftyp")) return heif(source);
  return std::nullopt;
}

}  // namespace

std::optional<Size2> pixelSize(const std::filesystem::path& file) {
  FileSource source(file);
  if (!source.isOpen()) return std::nullopt;
  return pixelSizeOf(source);
}

std::optional<Size2> pixelSize(std::span<const std::uint8_t> bytes) {
  MemorySource source(bytes);
  return pixelSizeOf(source);
}

}  // namespace vx::ImageHeader
