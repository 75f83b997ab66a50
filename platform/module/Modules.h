#pragma once
// The parts of the program that bring large libraries with them (text recognition, face analysis,
// speech, HEIF pictures) are modules the program loads when a job first needs one, so that a
// launch loads none of them. A module is `<name>.so` in the program's module folder (its RUNPATH:
// the build tree's module folder, or the installed image's own folder) and gives one entry: a
// `const <Table>*` of the functions it holds. Loaded once, kept to the end of the process.

#include <expected>
#include <string>
#include <string_view>

namespace vx {

class ModuleError {
 public:
  explicit ModuleError(std::string module, std::string detail)
      : module_(std::move(module)), detail_(std::move(detail)) {}
  const std::string& module() const { return module_; }
  // What the system's loader said.
  const std::string& detail() const { return detail_; }
  // "Vexmara's part vexmara-speech could not be loaded (…). Reinstall Vexmara."
  std::string message() const;
  bool operator==(const ModuleError&) const = default;

 private:
  std::string module_;
  std::string detail_;
};

namespace Modules {

// The address of `entry` in the module `name` ("vexmara-speech"), loading it first.
std::expected<void*, ModuleError> entry(std::string_view name, const char* entry);

// Loads the system library `soname` on its own, ahead of the module that brings it: the loader
// holds its one lock through each load, so a module with a large tree of libraries, loaded in two
// parts, holds up another thread's load or thread start for a part rather than for the whole.
// Nothing when the library is missing: the module's own load then says what is wrong.
void loadAhead(const char* soname);

// The table the module's entry (a function `const Table* entry()`) gives.
template <class Table>
std::expected<const Table*, ModuleError> table(std::string_view name, const char* entryName) {
  auto found = entry(name, entryName);
  if (!found) return std::unexpected(found.error());
  using Entry = const Table* (*)();
  const Table* given = reinterpret_cast<Entry>(*found)();
  if (given == nullptr) return std::unexpected(ModuleError(std::string(name), "its entry gave nothing"));
  return given;
}

// The table of the module `Table` names (its kName and kEntry), asked of the loader at the first
// call alone: every later one gives that table without taking the loader's lock, which a thread
// loading a library holds. A module that did not load is tried again, and says again what is wrong.
template <class Table>
std::expected<const Table*, ModuleError> loaded() {
  static const std::expected<const Table*, ModuleError> first = table<Table>(Table::kName, Table::kEntry);
  if (first) return first;
  return table<Table>(Table::kName, Table::kEntry);
}

}  // namespace Modules

// Marks a module's entry, the one name it shows the program.
#define VEXMARA_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

}  // namespace vx
