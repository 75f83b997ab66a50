#include "app/Model/EditorTool.h"

#include <gtest/gtest.h>

#include "appmodel/EditorSelection.h"
#include "core/Project/DemoProject.h"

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

TEST(EditorTool, RawValuesAndTheLaunchArgument) {
  EXPECT_EQ(EditorTools::fromRawValue("transcript"), EditorTool::transcript);
  EXPECT_EQ(EditorTools::fromRawValue("Camera"), std::nullopt) << "raw values are lower case";
  EXPECT_EQ(EditorTools::startingTool(std::string("camera")), EditorTool::camera);
  EXPECT_EQ(EditorTools::startingTool(std::string("nonsense")), EditorTool::background);
  EXPECT_EQ(EditorTools::startingTool(std::nullopt), EditorTool::background);
}

TEST(EditorTool, TheToolThatOwnsEachSelection) {
  DemoProject project;
  Overlay arrow;
  arrow.id = UUID::random();
  arrow.kind = OverlayKind::arrow({0.1, 0.1}, {0.5, 0.5});
  Overlay mask;
  mask.id = UUID::random();
  mask.kind = OverlayKind::mask({0.1, 0.1, 0.2, 0.2});
  Overlay blur;
  blur.id = UUID::random();
  blur.kind = OverlayKind::blur({0.1, 0.1, 0.2, 0.2}, 12);
  project.overlays = {arrow, mask, blur};
  const UUID gone = UUID::random();
  struct Case {
    EditorSelection selection;
    std::optional<EditorTool> tool;
  };
  const Case cases[] = {
      {EditorSelection::clip(UUID::random()), std::nullopt},
      {EditorSelection::zoom(UUID::random()), EditorTool::zoom},  // even one that does not exist
      {EditorSelection::overlay(arrow.id), EditorTool::text},
      {EditorSelection::overlay(mask.id), EditorTool::privacy},
      {EditorSelection::overlay(blur.id), EditorTool::privacy},
      {EditorSelection::overlay(gone), std::nullopt},
      {EditorSelection::redaction(UUID::random()), EditorTool::privacy},
      {EditorSelection::none(), std::nullopt},
      {EditorSelection::background(), EditorTool::background},
      {EditorSelection::cursor(), EditorTool::cursor},
      {EditorSelection::camera(), EditorTool::camera},
      {EditorSelection::audio(), EditorTool::audio},
      {EditorSelection::captions(), EditorTool::transcript},
  };
  for (const Case& c : cases) EXPECT_EQ(EditorTools::owning(c.selection, &project), c.tool);
  EXPECT_EQ(EditorTools::owning(EditorSelection::overlay(arrow.id), nullptr), std::nullopt) << "no open project";
}

}  // namespace
}  // namespace vx
