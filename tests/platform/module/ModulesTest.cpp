// Loading the modules: a real one gives its table, and a missing module or entry is an error that
// names it, in the system's own words.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/audio/pulse/PulseModule.h"
#include "platform/module/Modules.h"
#include "platform/speech/pocketsphinx/PocketsphinxModule.h"

namespace vx::modules_tests {
namespace {

TEST(Modules, ABuiltModuleGivesItsTableAndAMissingOneOrEntryIsNamed) {
  const auto speech = Modules::table<PocketsphinxModule>(PocketsphinxModule::kName, PocketsphinxModule::kEntry);
  ASSERT_TRUE(speech) << speech.error().message();
  EXPECT_NE((*speech)->makeRecognizer, nullptr);
  // Loaded again, the same module and table.
  const auto again = Modules::table<PocketsphinxModule>(PocketsphinxModule::kName, PocketsphinxModule::kEntry);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *speech);
  // Kept from its first load, the table a later call gives is that same one.
  const auto kept = Modules::loaded<PocketsphinxModule>();
  ASSERT_TRUE(kept) << kept.error().message();
  EXPECT_EQ(*kept, *speech);
  EXPECT_EQ(*Modules::loaded<PocketsphinxModule>(), *speech);

  const auto missing = Modules::entry("vexmara-no-such-part", "vexmaraSpeechModule");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().module(), "vexmara-no-such-part");
  EXPECT_TRUE(missing.error().message().starts_with("Vexmara's part vexmara-no-such-part could not be loaded ("))
      << missing.error().message();
  EXPECT_TRUE(missing.error().message().ends_with("). Reinstall Vexmara.")) << missing.error().message();

  const auto noEntry = Modules::entry(PocketsphinxModule::kName, "vexmaraNoSuchEntry");
  ASSERT_FALSE(noEntry);
  EXPECT_EQ(noEntry.error().module(), PocketsphinxModule::kName);

  // A path is never a module's name: the loader looks only in the program's own module folder.
  EXPECT_FALSE(Modules::entry("../modules/vexmara-speech", PocketsphinxModule::kEntry));
}

// The library the sound server's module brings is loaded on its own and stays; a missing one is
// left to the module's own load to report, and leaves no error behind for the loader's next caller.
TEST(Modules, ALibraryLoadedAheadStaysAndAMissingOneLeavesNoError) {
  Modules::loadAhead(PulseModule::kLoadedAhead);
  EXPECT_NE(::dlopen(PulseModule::kLoadedAhead, RTLD_LAZY | RTLD_NOLOAD), nullptr);
  Modules::loadAhead("libvexmara-no-such-library.so.1");
  EXPECT_EQ(::dlerror(), nullptr);
}

}  // namespace
}  // namespace vx::modules_tests
