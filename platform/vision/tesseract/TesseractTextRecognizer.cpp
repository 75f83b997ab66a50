#include <dlfcn.h>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "platform/vision/TextRecognizer.h"
#include "platform/vision/VisionModule.h"
#include "platform/vision/tesseract/LineAssembly.h"
#include "platform/vision/tesseract/ScreenTextPicture.h"

namespace vx {

namespace {

using namespace tesseract_backend;

constexpr const char* kLanguage = "eng";
// Where Debian's model lives, tried when the library's own default finds none.
constexpr const char* kModelFolder = "/usr/share/tesseract-ocr/5/tessdata";
// Screen pictures carry no resolution; this keeps the engine from guessing (and warning).
constexpr int kPixelsPerInch = 96;

// A function of this object, whose address names the object to the loader.
void inThisObject() {}

// The engine parallelises its network over OpenMP threads of its own choosing. Nesting depth 0 on
// the calling thread keeps every such region on that thread for the length of a call; the OpenMP
// runtime is looked up where the engine loaded it, and nothing is needed where it has none.
class SingleThreadedRegion {
 public:
  SingleThreadedRegion() {
    using Get = int (*)();
    // Loaded into a module of its own, the engine's libraries are not in the program's global
    // scope: they are searched from this object, which has them among its own.
    Dl_info self{};
    void* own = dladdr(reinterpret_cast<void*>(&inThisObject), &self) != 0 && self.dli_fname != nullptr
                    ? dlopen(self.dli_fname, RTLD_LAZY | RTLD_NOLOAD)
                    : nullptr;
    void* scope = own != nullptr ? own : RTLD_DEFAULT;
    auto get = reinterpret_cast<Get>(dlsym(scope, "omp_get_max_active_levels"));
    set_ = reinterpret_cast<Set>(dlsym(scope, "omp_set_max_active_levels"));
    // The module stays loaded while its code runs; the lookup's reference goes at once.
    if (own != nullptr) dlclose(own);
    if (get && set_) {
      previous_ = get();
      set_(0);
    } else {
      set_ = nullptr;
    }
  }
  ~SingleThreadedRegion() {
    if (set_) set_(previous_);
  }
  SingleThreadedRegion(const SingleThreadedRegion&) = delete;
  SingleThreadedRegion& operator=(const SingleThreadedRegion&) = delete;

 private:
  using Set = void (*)(int);
  Set set_ = nullptr;
  int previous_ = 0;
};

struct TextDeleter {
  void operator()(char* text) const { delete[] text; }
};
using TextPtr = std::unique_ptr<char[], TextDeleter>;

class TesseractTextRecognizer final : public TextRecognizer {
 public:
  std::expected<void, TextRecognitionError> open() {
    SingleThreadedRegion single;
    // The dictionaries only load at start-up; without them the engine reads what is there.
    std::vector<std::string> names = {"load_system_dawg", "load_freq_dawg"};
    std::vector<std::string> values = {"0", "0"};
    int failed = api_.Init(nullptr, kLanguage, tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false);
    if (failed)
      failed =
          api_.Init(kModelFolder, kLanguage, tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false);
    if (failed) return std::unexpected(TextRecognitionError(TextRecognitionError::Kind::modelUnavailable));
    api_.SetVariable("debug_file", "/dev/null");
    // Light-on-dark text is turned over beforehand (ScreenTextPicture); a second try on every
    // doubtful line would only cost time.
    api_.SetVariable("tessedit_do_invert", "0");
    api_.SetPageSegMode(tesseract::PSM_AUTO);
    return {};
  }

  ~TesseractTextRecognizer() override { api_.End(); }

  std::expected<std::vector<RecognizedLine>, TextRecognitionError> recognize(
      const PixelBuffer& picture, const TextRecognitionRequest& request) override {
    std::vector<RecognizedLine> lines;
    if (!picture.isValid())
      return std::unexpected(TextRecognitionError(TextRecognitionError::Kind::recognitionFailed));
    const int top = std::clamp(request.top, 0, picture.height);
    const GreyPicture grey = screenTextPicture(picture, top, request.bottom);
    if (grey.height == 0) return lines;

    SingleThreadedRegion single;
    api_.SetImage(grey.pixels.data(), grey.width, grey.height, 1, grey.width);
    api_.SetSourceResolution(kPixelsPerInch);
    if (api_.Recognize(nullptr) != 0) {
      api_.Clear();
      return std::unexpected(TextRecognitionError(TextRecognitionError::Kind::recognitionFailed));
    }
    std::unique_ptr<tesseract::ResultIterator> it(api_.GetIterator());
    std::vector<ReadLine> read;
    if (it && !it->Empty(tesseract::RIL_SYMBOL)) {
      do {
        if (it->Empty(tesseract::RIL_SYMBOL)) continue;
        if (read.empty() || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
          ReadLine line;
          int l = 0, t = 0, r = 0, b = 0;
          it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b);
          line.box = {double(l), double(t), double(r - l), double(b - t)};
          int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
          line.baseline =
              it->Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2) ? (y1 + y2) / 2.0 : t + 0.8 * (b - t);
          read.push_back(std::move(line));
        }
        TextPtr text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        if (!text || text[0] == 0) continue;
        int l = 0, t = 0, r = 0, b = 0;
        if (!it->BoundingBox(tesseract::RIL_SYMBOL, &l, &t, &r, &b)) continue;
        read.back().symbols.push_back({text.get(),
                                       {double(l), double(t), double(r - l), double(b - t)},
                                       it->IsAtBeginningOf(tesseract::RIL_WORD)});
      } while (it->Next(tesseract::RIL_SYMBOL));
    }
    it.reset();
    api_.Clear();

    for (const ReadLine& line : read) {
      if (line.box.height < request.minimumTextHeight) continue;
      for (RecognizedLine& assembled : assembleLine(line, grey)) {
        assembled.box.y += top;
        for (RectF& unit : assembled.unitBoxes) unit.y += top;
        lines.push_back(std::move(assembled));
      }
    }
    return lines;
  }

 private:
  tesseract::TessBaseAPI api_;
};

}  // namespace

std::expected<std::unique_ptr<TextRecognizer>, TextRecognitionError> makeTesseractTextRecognizer() {
  auto recognizer = std::make_unique<TesseractTextRecognizer>();
  if (auto opened = recognizer->open(); !opened) return std::unexpected(opened.error());
  return recognizer;
}

}  // namespace vx
