#pragma once
// Where an export writes before it is done: a hidden file beside the destination, renamed over it
// once the export has succeeded and removed otherwise, so that a failed or cancelled export never
// leaves half a file and never destroys the file that was there before. The temporary file is in
// the ledger of exports under way while it exists, so that one left by a killed process goes at the
// next start. The folder is opened once: the temporary file is made, written and renamed through
// that descriptor, so the movie lands in the folder that was named even if its name is taken over
// by a link meanwhile.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "core/Util/ExportLedger.h"
#include "core/Util/FileDescriptor.h"

#include "render/Export/ExportFailure.h"

namespace vx {

class ExportDestination {
 public:
  // Reserves a new, empty temporary file in the destination's folder; writerFailed when the
  // folder does not take one.
  static std::expected<ExportDestination, ExportFailure> make(const std::filesystem::path& destination);

  ExportDestination(ExportDestination&& other) noexcept;
  ExportDestination& operator=(ExportDestination&& other) noexcept;
  ExportDestination(const ExportDestination&) = delete;
  ExportDestination& operator=(const ExportDestination&) = delete;
  // Removes the temporary file unless it was committed.
  ~ExportDestination();

  const std::filesystem::path& destination() const { return destination_; }
  // The temporary file reached through the folder's descriptor.
  std::filesystem::path temporaryPath() const;

  // Flushes the temporary file to disk and renames it over the destination.
  std::expected<void, ExportFailure> commit();

 private:
  ExportDestination(std::filesystem::path destination, FileDescriptor folder, std::string temporary,
                    std::optional<ExportLedger::Entry> ledger)
      : destination_(std::move(destination)),
        folder_(std::move(folder)),
        temporary_(std::move(temporary)),
        ledger_(std::move(ledger)) {}
  void discard();

  std::filesystem::path destination_;
  FileDescriptor folder_;
  // The temporary file's name in the folder; empty once committed or discarded.
  std::string temporary_;
  std::optional<ExportLedger::Entry> ledger_;
};

}  // namespace vx
