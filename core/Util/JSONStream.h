#pragma once
// The text a JSONWriter makes, written straight into one buffer as the values come, with no tree in
// between. An object puts its members in order when it ends (keys sorted bytewise, or in the order
// first written, as the layout says); a large one is put in order only when the whole text is
// taken, so that its bytes are copied once rather than at every level it is nested in. Numbers and
// strings are written exactly as the JSON library writes them.
//
// Values are named by their depth: 0 is the whole value, and the value at depth d + 1 is the newest
// member or element of the container at depth d. Writing a value first ends every container below
// it, so a value is complete once anything above it or beside it is written.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/Util/JSONWriter.h"

namespace vx {

class JSONStream {
 public:
  explicit JSONStream(JSONLayout layout);
  ~JSONStream();
  JSONStream(const JSONStream&) = delete;
  JSONStream& operator=(const JSONStream&) = delete;

  // Empties the stream for a new value in `layout`, keeping its room for the next value.
  void clear(JSONLayout layout);
  JSONLayout layout() const { return layout_; }

  // Each replaces the value at `depth` with a new one.
  void writeNull(std::size_t depth);
  void writeBool(std::size_t depth, bool value);
  void writeInteger(std::size_t depth, std::int64_t value);
  // The library's shortest round-trip form ("1.0" for a whole number); "null" if not finite.
  void writeDouble(std::size_t depth, double value);
  void writeString(std::size_t depth, std::string_view value);
  // A value given as its text, which must be one compact JSON value in this stream's forms.
  void writeText(std::size_t depth, std::string_view json);

  // Make the value at `depth` an object or an array; one that already is keeps its contents.
  void makeObject(std::size_t depth);
  void makeArray(std::size_t depth);
  // The member `key` of the object at `depth` (made an object first): an existing key keeps its
  // place and value. Returns the member's depth.
  std::size_t field(std::size_t depth, std::string_view key);
  // A new last element of the array at `depth` (made an array first); null until written. Returns
  // its depth.
  std::size_t append(std::size_t depth);

  // Long arrays written in parts at once: the value at `depth` becomes an empty array, whose first
  // part is written into this stream by appending at `depth` and each other part into a stream of
  // its own (`parts - 1` of them, handed out with an empty array at depth 0, and kept with their
  // room); their elements are then added in order by appendElementsOf.
  std::vector<JSONStream*> beginParts(std::size_t depth, std::size_t parts);
  void appendElementsOf(std::size_t depth, JSONStream& part);
  // Hands back the `count` part streams the newest beginParts gave out, once their elements are in.
  void endParts(std::size_t count);

  // The whole text, every container ended: valid until the stream's next change.
  std::string_view finish();

 private:
  // A text buffer that grows without clearing what it adds, in room advised for huge pages.
  class Buffer {
   public:
    std::size_t size() const { return size_; }
    const char* data() const { return data_.get(); }
    char* data() { return data_.get(); }
    char operator[](std::size_t at) const { return data_[at]; }
    std::string_view view(std::size_t begin, std::size_t end) const {
      return {data_.get() + begin, end - begin};
    }
    // Room for `bytes` more; the pointer is past the end, and `commit` takes what was written there.
    char* room(std::size_t bytes) {
      if (capacity_ - size_ < bytes) grow(bytes);
      return data_.get() + size_;
    }
    void commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void put(char c) { *room(1) = c, ++size_; }
    void put(std::string_view text);
    // Appends bytes [begin, end) of itself.
    void putOwn(std::size_t begin, std::size_t end);
    void truncate(std::size_t size) { size_ = size; }

   private:
    void grow(std::size_t bytes);
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
  };

  enum class Kind : std::uint8_t { root, array, object };
  static constexpr std::size_t npos = SIZE_MAX;

  struct Frame {
    Kind kind;
    // Keys so far strictly increasing, and none written again elsewhere.
    bool inOrder = true;
    bool relocated = false;
    std::size_t begin = 0;       // the bracket
    std::size_t childBegin = 0;  // where the newest member's value or the newest element starts
    std::size_t count = 0;
    std::size_t membersBegin = 0;
    std::size_t rawKeysBegin = 0;
    std::size_t greatest = npos;  // the member with the greatest key
  };
  struct Member {
    std::size_t keyBegin;    // its opening quotation mark
    std::size_t valueBegin;  // past the colon
    std::size_t order;       // where it was first written among its object's members
    // The key's own bytes: inside the text when it needed no escape, else in rawKeys_.
    std::size_t rawBegin;
    std::size_t rawLength;
    bool rawInText;
    bool dead = false;  // written again later: this text is dropped
  };
  struct Span {
    std::size_t begin, end;
  };
  // A large object whose members are put in order when the text is taken.
  struct Reordering {
    std::size_t begin, end;
    std::size_t spansBegin, spansCount;
  };

  std::string_view rawKey(const Member& member) const;
  bool isOpenContainer(std::size_t depth) const { return frames_.size() == depth + 2; }
  // The common cases inline: a value not yet written, and the open container of the value.
  void beginValue(std::size_t depth) {
    if (frames_.size() != depth + 1 || text_.size() != frames_[depth].childBegin) clearValue(depth);
  }
  void ensureOpen(std::size_t depth, Kind kind) {
    if (!isOpenContainer(depth) || frames_.back().kind != kind) make(depth, kind);
  }
  // Ends every container below the value at `depth`.
  void endBelow(std::size_t depth);
  void endTop();
  void endObject(Frame& frame);
  // The value at `depth` emptied, ready for new text.
  void clearValue(std::size_t depth);
  void make(std::size_t depth, Kind kind);
  void open(std::size_t depth, Kind kind);
  void reopen(std::size_t depth, Kind kind);
  void nullIfUnwritten(const Frame& frame);
  void truncate(std::size_t size);
  void putKey(std::string_view key, Member& member);
  void relocate(Frame& frame, std::size_t member);
  // The text of [begin, end) with every reordering inside it applied, appended to `out`.
  void emit(std::size_t begin, std::size_t end, Buffer& out) const;

  JSONLayout layout_;
  Buffer text_;
  Buffer assembled_;
  Buffer scratch_;
  std::vector<Frame> frames_;
  std::vector<Member> members_;
  std::vector<char> rawKeys_;
  std::vector<Span> spans_;
  std::vector<std::size_t> order_;
  std::vector<Reordering> reorderings_;  // by their beginning
  std::vector<std::unique_ptr<JSONStream>> parts_;
  std::size_t partsInUse_ = 0;  // parts_ given out by beginParts and not yet handed back
};

}  // namespace vx
