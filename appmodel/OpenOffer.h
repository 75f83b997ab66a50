#pragma once
// What the library offers when a package it was asked to open does not load as it stands: the
// version of the document saved before its latest change, or, with no document at all, a new
// project made from the recording still in the package.

#include <filesystem>
#include <string>

namespace vx {

struct OpenOffer {
  enum class Kind {
    // "project.json" does not load and "project.previous.json" does.
    previousVersion,
    // Neither document is there, but the package holds its recording ("assets/recording.mov"): a
    // recording whose project was being written when the program was cut off.
    recordingInPackage,
  };

  Kind kind = Kind::previousVersion;
  std::filesystem::path url;
  // Why the package did not open, in the open road's words.
  std::string reason;

  std::string title() const;
  std::string message() const;
  // The alert's button that takes the offer; the other one is "Cancel".
  std::string actionTitle() const;

  bool operator==(const OpenOffer&) const = default;
};

}  // namespace vx
