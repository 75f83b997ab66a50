#pragma once
// What ends an export, a GIF or a still: the exporter's own error, or the renderer's or the audio
// mix's, passed on unchanged. Callers show `message()`.

#include <string>
#include <variant>

#include "render/Audio/AudioMix.h"
#include "render/Export/ExportError.h"
#include "render/GPU/RenderError.h"

namespace vx {

class ExportFailure {
 public:
  using Reason = std::variant<ExportError, RenderError, AudioMixError>;

  ExportFailure(ExportError error) : reason_(std::move(error)) {}
  ExportFailure(RenderError error) : reason_(std::move(error)) {}
  ExportFailure(AudioMixError error) : reason_(std::move(error)) {}

  const Reason& reason() const { return reason_; }
  // The error when it is of kind E, else nullptr.
  template <class E>
  const E* as() const {
    return std::get_if<E>(&reason_);
  }
  std::string message() const {
    return std::visit([](const auto& e) { return e.message(); }, reason_);
  }

  bool operator==(const ExportFailure&) const = default;

 private:
  Reason reason_;
};

}  // namespace vx
