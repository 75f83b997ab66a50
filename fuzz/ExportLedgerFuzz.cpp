// An entry of the ledger of exports under way, as the start's sweep reads it: any bytes list only
// leftovers it may act on (absolute paths with a file name, a known kind), and what it lists
// writes and reads back to the same list.
#include "core/Util/ExportLedger.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vx;
  const auto leftovers = ExportLedger::readEntry(fuzz::text(data, size));
  for (const ExportLedger::Leftover& leftover : leftovers) {
    fuzz::require(leftover.path.is_absolute() && leftover.path.has_filename(),
                  "a leftover has an absolute path");
    (void)ExportLedger::isPartialName(leftover.path.filename().string());
  }
  fuzz::require(ExportLedger::readEntry(ExportLedger::entryText(leftovers)) == leftovers,
                "an entry's leftovers write and read back");
  return 0;
}
