#pragma once
// Where an export writes before it is done: a hidden file beside the destination, renamed over it
// once the export has succeeded and removed otherwise, so that a failed or cancelled export never
// leaves half a file and never destroys the file that was there before. The temporary file is in
// the ledger of exports under way while it exists, so that one left by a killed process goes at the
// next start.

#include <expected>
#include <filesystem>
#include <optional>

#include "core/Util/ExportLedger.h"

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
  const std::filesystem::path& temporaryPath() const { return temporary_; }

  // Flushes the temporary file to disk and renames it over the destination.
  std::expected<void, ExportFailure> commit();

 private:
  ExportDestination(std::filesystem::path destination, std::filesystem::path temporary,
                    std::optional<ExportLedger::Entry> ledger)
      : destination_(std::move(destination)), temporary_(std::move(temporary)), ledger_(std::move(ledger)) {}
  void discard();

  std::filesystem::path destination_;
  std::filesystem::path temporary_;
  std::optional<ExportLedger::Entry> ledger_;
};

}  // namespace vx
