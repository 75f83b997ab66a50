#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include "app/DesignSystem/Chip.h"
#include "app/DesignSystem/ChipButton.h"
#include "app/DesignSystem/ChipRow.h"
#include "app/DesignSystem/FieldMenu.h"
#include "app/DesignSystem/FocusRing.h"
#include "app/DesignSystem/SegmentedChoice.h"
#include "app/DesignSystem/SwatchGrid.h"
#include "app/DesignSystem/Toggle2.h"

namespace vx {
namespace {

// A caller's value with a count of the writes the control made.
template <class T>
struct Watched {
  std::shared_ptr<T> value;
  std::shared_ptr<int> writes = std::make_shared<int>(0);
  explicit Watched(T initial) : value(std::make_shared<T>(initial)) {}
  Binding<T> binding() const {
    return {[v = value] { return *v; },
            [v = value, w = writes](const T& x) {
              *v = x;
              ++*w;
            }};
  }
};

std::vector<ChoiceOption<int>> numbered(int count) {
  std::vector<ChoiceOption<int>> list;
  for (int i = 0; i < count; ++i) list.push_back({i * 10, QStringLiteral("Option %1").arg(i)});
  return list;
}

TEST(ChipButton, ColoursDependOnlyOnOnAndHover) {
  struct Row {
    bool on, hovering;
    QColor fill, border, text;
    QFont::Weight weight;
  };
  const Row rows[] = {
      {false, false, Theme::surfaceRaised, Theme::stroke, Theme::textSecondary, QFont::Medium},
      {false, true, Theme::surfaceHover, Theme::stroke, Theme::textSecondary, QFont::Medium},
      {true, false, Theme::accentSoft, Theme::opacity(Theme::accent, 0.55), Theme::accent, QFont::DemiBold},
      {true, true, Theme::accentSoft, Theme::opacity(Theme::accent, 0.55), Theme::accent, QFont::DemiBold},
  };
  for (const Row& row : rows) {
    const ChipButton::Look look = ChipButton::look(row.on, row.hovering);
    EXPECT_EQ(look.fill, row.fill);
    EXPECT_EQ(look.border, row.border);
    EXPECT_EQ(look.text, row.text);
    EXPECT_EQ(look.weight, row.weight);
  }
}

TEST(ChipRow, ShowsTheCallersSelectionAndWritesEveryClick) {
  Watched<int> selection(20);
  std::unique_ptr<ChipRow> row(ChipRow::make(numbered(4), selection.binding()));
  row->resize(400, 60);
  row->show();
  ASSERT_EQ(row->chips().size(), 4u);
  EXPECT_FALSE(row->chips()[0]->isOn());
  EXPECT_TRUE(row->chips()[2]->isOn());
  QTest::mouseClick(row->chips()[1], Qt::LeftButton);
  EXPECT_EQ(*selection.value, 10);
  EXPECT_TRUE(row->chips()[1]->isOn());
  EXPECT_FALSE(row->chips()[2]->isOn());
  // The selected chip again: the same value is written once more.
  QTest::mouseClick(row->chips()[1], Qt::LeftButton);
  EXPECT_EQ(*selection.value, 10);
  EXPECT_EQ(*selection.writes, 2);

  // A selection that matches no value leaves every chip off.
  Watched<int> none(5);
  std::unique_ptr<ChipRow> off(ChipRow::make(numbered(3), none.binding()));
  for (ChipButton* chip : off->chips()) EXPECT_FALSE(chip->isOn());
}

TEST(ChipRow, WrapsOntoFurtherLinesFourPointsApart) {
  Watched<int> selection(0);
  std::unique_ptr<ChipRow> row(ChipRow::make(numbered(8), selection.binding()));
  const int oneLine = row->layout()->heightForWidth(2000);
  EXPECT_EQ(oneLine, 24);
  const int wrapped = row->layout()->heightForWidth(160);
  EXPECT_GT(wrapped, oneLine);
  EXPECT_EQ((wrapped + 4) % 28, 0);
}

TEST(SwatchGrid, CellGeometry) {
  // 3 columns and 8 options make three rows, the third holding two swatches.
  const auto rects = SwatchGrid::cellRects(310, 8, 3);
  ASSERT_EQ(rects.size(), 8u);
  EXPECT_EQ(rects[0], QRectF(0, 0, 100, 62.5));
  EXPECT_EQ(rects[1], QRectF(105, 0, 100, 62.5));
  EXPECT_EQ(rects[6], QRectF(0, 135, 100, 62.5));
  EXPECT_EQ(rects[7], QRectF(105, 135, 100, 62.5));
  EXPECT_DOUBLE_EQ(SwatchGrid::heightFor(310, 8, 3), 197.5);
  // Columns never get narrower than 10 points.
  const auto narrow = SwatchGrid::cellRects(20, 4, 4);
  EXPECT_EQ(narrow[0].width(), 10);
  EXPECT_EQ(narrow[0].left(), 0);
  // A column count below 1 counts as one.
  EXPECT_EQ(SwatchGrid::cellRects(100, 2, 0)[1].top(), 100 / 1.6 + 5);
  // The selected border is thicker, the swatch the same size.
  EXPECT_EQ(SwatchGrid::border(true).width, 2);
  EXPECT_EQ(SwatchGrid::border(true).color, Theme::accent);
  EXPECT_EQ(SwatchGrid::border(false).width, 1);
  EXPECT_EQ(SwatchGrid::border(false).color, Theme::stroke);
}

TEST(SwatchGrid, ClickingASwatchWritesItsValueAndItsLabelIsTheTooltip) {
  Watched<int> selection(-1);
  std::unique_ptr<SwatchGrid> grid(SwatchGrid::make<int>(numbered(8), selection.binding(), 4,
                                                         [](QPainter&, const QRectF&, const int&) {}));
  grid->resize(310, grid->heightForWidth(310));
  grid->show();
  const auto rects = SwatchGrid::cellRects(310, 8, 4);
  QTest::mouseClick(grid.get(), Qt::LeftButton, {}, rects[5].center().toPoint());
  EXPECT_EQ(*selection.value, 50);
  EXPECT_EQ(grid->toolTipAt(rects[5].center()), QStringLiteral("Option 5"));
  EXPECT_EQ(grid->toolTipAt(QPointF(rects[0].right() + 2, 1)), QString());
  QTest::mouseClick(grid.get(), Qt::LeftButton, {}, rects[5].center().toPoint());
  EXPECT_EQ(*selection.writes, 2);
}

TEST(Chip, TintsItsCapsule) {
  EXPECT_EQ(Chip::fill(Theme::warning), Theme::opacity(Theme::warning, 0.13));
  EXPECT_EQ(Chip::border(Theme::warning), Theme::opacity(Theme::warning, 0.22));
  Chip plain(QStringLiteral("60 fps"), Theme::textSecondary);
  Chip withIcon(QStringLiteral("60 fps"), Theme::textSecondary, QStringLiteral("checkmark"));
  EXPECT_EQ(plain.sizeHint().height(), 18);
  EXPECT_EQ(withIcon.sizeHint().height(), 18);
  EXPECT_GT(withIcon.sizeHint().width(), plain.sizeHint().width());
  EXPECT_TRUE(plain.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(SegmentedChoice, SharesTheWidthAndSlidesItsHighlightToTheClickedSegment) {
  const auto rects = SegmentedChoice::segmentRects(304, 3);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0], QRectF(2, 2, 100, 21));
  EXPECT_EQ(rects[2], QRectF(202, 2, 100, 21));
  EXPECT_EQ(SegmentedChoice::segmentRects(104, 1)[0], QRectF(2, 2, 100, 21));
  EXPECT_EQ(SegmentedChoice::labelColor(true), Theme::text);
  EXPECT_EQ(SegmentedChoice::labelColor(false), Theme::textSecondary);

  Watched<int> selection(99);
  std::unique_ptr<SegmentedChoice> choice(SegmentedChoice::make(numbered(3), selection.binding()));
  choice->resize(304, 25);
  choice->show();
  EXPECT_EQ(choice->height(), 25);
  // No option matches: no highlight.
  EXPECT_FALSE(choice->highlightRect());
  QTest::mouseClick(choice.get(), Qt::LeftButton, {}, rects[1].center().toPoint());
  EXPECT_EQ(*selection.value, 10);
  ASSERT_TRUE(choice->highlightRect());
  EXPECT_EQ(*choice->highlightRect(), rects[1]);
  QTest::mouseClick(choice.get(), Qt::LeftButton, {}, rects[2].center().toPoint());
  EXPECT_EQ(*selection.value, 20);
  EXPECT_TRUE(QTest::qWaitFor([&] { return *choice->highlightRect() == rects[2]; }, 5000));
  // A change from elsewhere moves the highlight without an animation of the control's own.
  *selection.value = 0;
  choice->sync();
  EXPECT_EQ(*choice->highlightRect(), rects[0]);
}

TEST(FieldMenu, ShowsTheSelectedLabelAndChecksOnlyTheSelectedItem) {
  // Two options share a label.
  Watched<int> selection(2);
  const std::vector<ChoiceOption<int>> options = {
      {1, QStringLiteral("Same")}, {2, QStringLiteral("Same")}, {3, QStringLiteral("R&D")}};
  std::unique_ptr<FieldMenu> field(FieldMenu::make(options, selection.binding()));
  EXPECT_EQ(field->currentLabel(), QStringLiteral("Same"));
  std::unique_ptr<QMenu> menu(field->buildMenu(nullptr));
  const auto actions = menu->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_TRUE(actions[0]->icon().isNull());
  EXPECT_FALSE(actions[1]->icon().isNull());
  EXPECT_TRUE(actions[2]->icon().isNull());
  // An ampersand in a label stays an ampersand.
  EXPECT_EQ(actions[2]->text(), QStringLiteral("R&&D"));
  actions[2]->trigger();
  EXPECT_EQ(*selection.value, 3);
  EXPECT_EQ(field->currentLabel(), QStringLiteral("R&D"));
  *selection.value = 1;
  EXPECT_EQ(field->currentLabel(), QStringLiteral("Same"));

  // No match, or no options: an empty field and no checked item.
  *selection.value = 42;
  EXPECT_EQ(field->currentLabel(), QString());
  std::unique_ptr<QMenu> unchecked(field->buildMenu(nullptr));
  for (QAction* action : unchecked->actions()) EXPECT_TRUE(action->icon().isNull());
  std::unique_ptr<FieldMenu> empty(FieldMenu::make(std::vector<ChoiceOption<int>>{}, selection.binding()));
  EXPECT_EQ(empty->currentLabel(), QString());
  std::unique_ptr<QMenu> noItems(empty->buildMenu(nullptr));
  EXPECT_TRUE(noItems->actions().isEmpty());

  EXPECT_EQ(FieldMenu::fill(false), Theme::surfaceRaised);
  EXPECT_EQ(FieldMenu::fill(true), Theme::surfaceHover);
  EXPECT_EQ(field->height(), 26);
}

// Counts the paints of the widget it filters the events of.
class PaintCount : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A field told of a choice made elsewhere repaints when its label is another, not for every sync.
TEST(FieldMenu, ASyncRepaintsOnlyForAnotherLabel) {
  Watched<int> selection(1);
  const std::vector<ChoiceOption<int>> options = {
      {1, QStringLiteral("Same")}, {2, QStringLiteral("Same")}, {3, QStringLiteral("Other")}};
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  FieldMenu* field = FieldMenu::make(options, selection.binding(), &window);
  column->addWidget(field);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();
  PaintCount count;
  field->installEventFilter(&count);
  const auto paintsAt = [&](int value) {
    *selection.value = value;
    count.paints = 0;
    field->sync();
    QApplication::processEvents();
    return count.paints;
  };
  EXPECT_EQ(paintsAt(1), 0) << "the same choice";
  EXPECT_EQ(paintsAt(2), 0) << "another choice of the same label";
  EXPECT_EQ(paintsAt(3), 1);
  EXPECT_EQ(paintsAt(3), 0);
  EXPECT_EQ(paintsAt(42), 1) << "no choice: an empty field";
}

// A segmented choice and a field menu by keys alone: Tab reaches both and rings them, the arrows
// move the segment, Return opens the menu on the current choice, where Down and Return choose, and
// Space turns a switch.
TEST(ChoiceControlsKeys, TabArrowsReturnAndSpaceChooseWithoutThePointer) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* start = new QLineEdit;
  layout->addWidget(start);
  Watched<int> segment(10), field(0);
  SegmentedChoice* choice = SegmentedChoice::make(numbered(3), segment.binding());
  FieldMenu* menuField = FieldMenu::make(numbered(3), field.binding());
  layout->addWidget(choice);
  layout->addWidget(menuField);
  Watched<bool> on(false);
  auto* toggle = new Toggle2(QStringLiteral("Show clicks"), std::nullopt, on.binding());
  layout->addWidget(toggle);
  window.resize(320, 160);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  start->setFocus();
  QTest::keyClick(start, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), choice);
  EXPECT_TRUE(FocusRing::shows(*choice));
  QTest::keyClick(choice, Qt::Key_Right);
  EXPECT_EQ(*segment.value, 20);
  QTest::keyClick(choice, Qt::Key_Right);
  EXPECT_EQ(*segment.value, 20) << "the last segment stays";
  EXPECT_EQ(*segment.writes, 1);
  QTest::keyClick(choice, Qt::Key_Left);
  QTest::keyClick(choice, Qt::Key_Left);
  EXPECT_EQ(*segment.value, 0);

  QTest::keyClick(choice, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), menuField);
  EXPECT_TRUE(FocusRing::shows(*menuField));
  QTest::keyClick(menuField, Qt::Key_Return);
  QMenu* open = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (open = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 5000));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(open));
  ASSERT_NE(open->activeAction(), nullptr);
  EXPECT_EQ(open->actions().indexOf(open->activeAction()), 0) << "the menu opens on the current choice";
  QTest::keyClick(open, Qt::Key_Down);
  QTest::keyClick(open, Qt::Key_Return);
  EXPECT_EQ(*field.value, 10);

  QTest::keyClick(menuField, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), toggle->toggle());
  EXPECT_TRUE(FocusRing::shows(*toggle->toggle()));
  QTest::keyClick(toggle->toggle(), Qt::Key_Space);
  EXPECT_TRUE(*on.value);
}

TEST(Toggle2, WritesThroughItsBindingFromTheSwitchOnly) {
  Watched<bool> on(false);
  Toggle2 row(QStringLiteral("Show clicks"), QStringLiteral("Rings where you click"), on.binding());
  row.resize(300, 40);
  row.show();
  ASSERT_NE(row.subtitle(), nullptr);
  QTest::mouseClick(row.label(), Qt::LeftButton);
  EXPECT_FALSE(*on.value);
  QTest::mouseClick(row.toggle(), Qt::LeftButton);
  EXPECT_TRUE(*on.value);
  EXPECT_TRUE(row.toggle()->isOn());
  // The switch sits at the trailing edge.
  EXPECT_EQ(row.toggle()->geometry().right(), row.width() - 1);
  // The subtitle sits one point under the label.
  EXPECT_EQ(row.subtitle()->y() - (row.label()->geometry().bottom() + 1), 1);
  EXPECT_EQ(MiniSwitch::track(true, true), Theme::accent);
  EXPECT_EQ(MiniSwitch::track(false, true), Theme::surfaceActive);

  // A label long enough to wrap makes the row taller; the switch stays at the trailing edge.
  Toggle2 wrapped(QStringLiteral("Hide the desktop icons and every notification while recording the screen"),
                  std::nullopt, on.binding());
  wrapped.resize(160, wrapped.heightForWidth(160));
  wrapped.show();
  EXPECT_GT(wrapped.label()->height(), 2 * QFontMetrics(wrapped.label()->font()).height() - 2);
  EXPECT_EQ(wrapped.toggle()->geometry().right(), wrapped.width() - 1);
  Toggle2 plain(QStringLiteral("Captions"), std::nullopt, on.binding());
  EXPECT_EQ(plain.subtitle(), nullptr);
}

}  // namespace
}  // namespace vx
