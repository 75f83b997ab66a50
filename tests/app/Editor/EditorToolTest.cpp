#include "app/Editor/EditorTool.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(EditorTool, GroupsListTheirToolsInRailOrder) {
  using EditorTools::Group;
  auto names = [](Group g) {
    std::string joined;
    for (EditorTool t : EditorTools::tools(g)) joined += std::string(EditorTools::rawValue(t)) + " ";
    return joined;
  };
  EXPECT_EQ(names(Group::canvas), "background ");
  EXPECT_EQ(names(Group::motion), "zoom cursor camera ");
  EXPECT_EQ(names(Group::look), "text privacy ");
  EXPECT_EQ(names(Group::sound), "transcript audio ");
  EXPECT_EQ(names(Group::autoGroup), "polish ");
  std::size_t total = 0;
  for (Group g : EditorTools::allGroups) total += EditorTools::tools(g).size();
  EXPECT_EQ(total, EditorTools::allTools.size());
  EXPECT_EQ(static_cast<int>(Group::autoGroup), 4);
  EXPECT_EQ(EditorTools::railTitle(EditorTool::background), "Canvas");
  EXPECT_EQ(EditorTools::railSymbol(EditorTool::transcript), "text.word.spacing");
}

}  // namespace
}  // namespace vx
