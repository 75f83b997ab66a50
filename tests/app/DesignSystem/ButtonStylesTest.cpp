#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/DesignSheet/DesignSheet.h"
#include "app/DesignSystem/ChipButton.h"
#include "app/DesignSystem/FocusRing.h"
#include "app/DesignSystem/IconButton.h"
#include "app/DesignSystem/StyledButton.h"

namespace vx {
namespace {

constexpr ButtonState kIdle{true, false, false};
constexpr ButtonState kHover{true, false, true};
constexpr ButtonState kPressed{true, true, true};
constexpr ButtonState kDisabled{false, false, false};
constexpr ButtonState kDisabledHover{false, false, true};

TEST(PrimaryButtonStyle, ColoursPerState) {
  const PrimaryButtonStyle style{Theme::recording, false, 28};
  struct Row {
    ButtonState state;
    QColor fill;
    QColor shadow;
    double blur;
    double scale;
  };
  const Row rows[] = {
      {kIdle, Theme::recording, Theme::opacity(Theme::recording, 0.22), 6, 1},
      {kHover, Theme::opacity(Theme::recording, 0.92), Theme::opacity(Theme::recording, 0.34), 10, 1},
      {kPressed, Theme::opacity(Theme::recording, 0.82), Theme::opacity(Theme::recording, 0.34), 10, 0.985},
      {kDisabled, Theme::surfaceRaised, Qt::transparent, 6, 1},
      {kDisabledHover, Theme::surfaceRaised, Qt::transparent, 10, 1},
  };
  for (const Row& row : rows) {
    const ButtonLook look = style.look(row.state);
    EXPECT_EQ(look.fill, row.fill);
    EXPECT_EQ(look.shadow.alpha(), row.shadow.alpha());
    if (row.shadow.alpha() > 0) {
      EXPECT_EQ(look.shadow.rgb(), row.shadow.rgb());
    }
    EXPECT_EQ(look.shadowBlur, row.blur);
    EXPECT_EQ(look.scale, row.scale);
    EXPECT_TRUE(look.highlightBorder);
    EXPECT_EQ(look.text, row.state.enabled ? QColor(Qt::white) : Theme::opacity(Qt::white, 0.45));
  }
  EXPECT_EQ(style.metrics().height, 28);
  EXPECT_EQ(style.metrics().padding, 16);
}

TEST(SecondaryButtonStyle, ColoursPerStateWithTheBorderFollowingTheHoverAlone) {
  const SecondaryButtonStyle style;
  struct Row {
    ButtonState state;
    QColor fill, text, border;
  };
  const Row rows[] = {
      {kIdle, Theme::surfaceRaised, Theme::text, Theme::stroke},
      {kHover, Theme::surfaceHover, Theme::text, Theme::strokeStrong},
      {kPressed, Theme::surfaceActive, Theme::text, Theme::strokeStrong},
      {{true, true, false}, Theme::surfaceActive, Theme::text, Theme::stroke},
      {kDisabled, Theme::opacity(Theme::surface, 0.5), Theme::textDisabled, Theme::stroke},
      {kDisabledHover, Theme::opacity(Theme::surface, 0.5), Theme::textDisabled, Theme::strokeStrong},
  };
  for (const Row& row : rows) {
    const ButtonLook look = style.look(row.state);
    EXPECT_EQ(look.fill, row.fill);
    EXPECT_EQ(look.text, row.text);
    EXPECT_EQ(look.border, row.border);
    EXPECT_EQ(look.scale, 1);
  }
}

TEST(GhostButtonStyle, ColoursPerState) {
  const GhostButtonStyle style;
  struct Row {
    ButtonState state;
    QColor fill, text;
  };
  const Row rows[] = {
      {kIdle, Qt::transparent, Theme::textSecondary},
      {kHover, Theme::surfaceHover, Theme::text},
      {{true, true, false}, Qt::transparent, Theme::text},
      {kDisabled, Qt::transparent, Theme::textDisabled},
      {kDisabledHover, Qt::transparent, Theme::textDisabled},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(style.look(row.state).fill.alpha(), row.fill.alpha());
    if (row.fill.alpha() > 0) {
      EXPECT_EQ(style.look(row.state).fill, row.fill);
    }
    EXPECT_EQ(style.look(row.state).text, row.text);
  }
  EXPECT_EQ(style.metrics().height, 24);
}

TEST(IconButton, ColoursPerState) {
  struct Row {
    IconButtonState state;
    QColor symbol, fill;
  };
  const Row rows[] = {
      {{true, false, false}, Theme::textSecondary, Qt::transparent},
      {{true, true, false}, Theme::text, Theme::surfaceHover},
      {{true, true, true}, Theme::accent, Theme::accentSoft},
      {{true, false, true}, Theme::accent, Theme::accentSoft},
      {{false, true, false}, Theme::textDisabled, Qt::transparent},
      {{false, false, true}, Theme::textDisabled, Theme::accentSoft},
      // A bar whose enabled controls read white: enabled rests white, disabled stays dim.
      {{true, false, false, true}, Theme::text, Qt::transparent},
      {{false, false, false, true}, Theme::textDisabled, Qt::transparent},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IconButton::symbolColor(row.state), row.symbol);
    EXPECT_EQ(IconButton::fill(row.state).alpha(), row.fill.alpha());
    if (row.fill.alpha() > 0) {
      EXPECT_EQ(IconButton::fill(row.state), row.fill);
    }
  }
}

TEST(StyledButton, TakesItsEnabledStateFromTheSurroundingsAndItsSizeFromTheStyle) {
  QWidget container;
  auto* primary = new StyledButton(QStringLiteral("Export"), PrimaryButtonStyle{}, &container);
  auto* wide = new StyledButton(QStringLiteral("Voiceover"), SecondaryButtonStyle{true}, &container);
  auto* ghost = new StyledButton(QStringLiteral("Discard"), GhostButtonStyle{}, &container);
  EXPECT_EQ(primary->sizeHint().height(), 28);
  EXPECT_EQ(ghost->sizeHint().height(), 24);
  EXPECT_GT(primary->sizeHint().width(), 32);
  EXPECT_EQ(wide->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
  EXPECT_EQ(primary->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  EXPECT_TRUE(primary->state().enabled);
  container.setEnabled(false);
  EXPECT_FALSE(primary->state().enabled);
  EXPECT_EQ(primary->currentLook().fill, Theme::surfaceRaised);
  EXPECT_EQ(primary->currentLook().shadow.alpha(), 0);

  // A disabled button does not react to clicks.
  QSignalSpy clicks(primary, &QAbstractButton::clicked);
  container.show();
  QTest::mouseClick(primary, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 0);
  container.setEnabled(true);
  QTest::mouseClick(primary, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
}

// Tab shows where the keyboard is with a ring on the control it lands on; a click moves focus without
// one, as desktop controls do.
TEST(FocusRing, ShowsOnTheControlTabReachedAndNotAfterAClick) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* first = new StyledButton(QStringLiteral("Cancel"), SecondaryButtonStyle{}, &window);
  auto* primary = new StyledButton(QStringLiteral("Export"), PrimaryButtonStyle{}, &window);
  auto* icon = new IconButton(QStringLiteral("plus"), QStringLiteral("Add"), false, IconButton::kDefaultSize, &window);
  auto* chip = new ChipButton(QStringLiteral("1080p"), false, &window);
  for (QWidget* control : std::initializer_list<QWidget*>{first, primary, icon, chip}) layout->addWidget(control);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  first->setFocus(Qt::OtherFocusReason);
  const auto picture = [](QWidget* control) { return control->grab().toImage(); };
  for (QWidget* control : std::initializer_list<QWidget*>{primary, icon, chip}) {
    const QImage resting = picture(control);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), control);
    EXPECT_TRUE(FocusRing::shows(*control));
    EXPECT_NE(picture(control), resting) << "the ring is drawn";
    // Its edge carries the ring's light colour, whatever the control's fill.
    const QColor edge = picture(control).pixelColor(control->width() / 2, 1);
    EXPECT_GT(edge.lightness(), 180) << edge.name().toStdString();
  }
  QTest::mouseClick(primary, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), primary);
  EXPECT_FALSE(FocusRing::shows(*primary)) << "a click shows no ring";
  QTest::keyClick(primary, Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), first);
  EXPECT_TRUE(FocusRing::shows(*first)) << "Shift-Tab shows it again";
  // Drawn as it stands: the design sheet's writer shows the window again, and focus would go with that.
  if (const char* folder = std::getenv("VEXMARA_SHOTS_DIR"); folder != nullptr && *folder != '\0') {
    QImage image(window.size() * DesignSheet::kScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(DesignSheet::kScale);
    image.fill(Theme::canvas);
    QPainter painter(&image);
    window.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(image.save(QString::fromStdString((std::filesystem::path(folder) / "focus-ring.png").string())));
  }
}

// A button that hides itself when used hands focus on to the next control: clicked, it leaves no
// ring there, as a click never does; pressed with the keyboard, the ring goes on with the focus.
TEST(FocusRing, FocusHandedOnFromAHiddenButtonRingsOnlyAfterTheKeyboard) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* cut = new StyledButton(QStringLiteral("Cut from video"), PrimaryButtonStyle{}, &window);
  auto* next = new StyledButton(QStringLiteral("Rebuild captions"), SecondaryButtonStyle{}, &window);
  layout->addWidget(cut);
  layout->addWidget(next);
  QObject::connect(cut, &QAbstractButton::clicked, cut, &QWidget::hide);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  QTest::keyClick(&window, Qt::Key_Tab);
  QTest::mouseClick(cut, Qt::LeftButton);
  ASSERT_FALSE(cut->isVisible());
  ASSERT_EQ(QApplication::focusWidget(), next);
  EXPECT_FALSE(FocusRing::shows(*next)) << "the click hid the button";

  cut->show();
  cut->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(cut, Qt::Key_Space);
  ASSERT_FALSE(cut->isVisible());
  ASSERT_EQ(QApplication::focusWidget(), next);
  EXPECT_TRUE(FocusRing::shows(*next)) << "the keyboard hid the button";
}

TEST(StyledButton, HoverFadesFromWhereItIsInsteadOfJumping) {
  StyledButton button(QStringLiteral("Voiceover"), SecondaryButtonStyle{});
  const QColor rest = button.currentLook().fill;
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QCoreApplication::sendEvent(&button, &enter);
  EXPECT_TRUE(button.state().hovering);
  // The animation has not advanced yet: the fill is still the resting one.
  EXPECT_EQ(button.currentLook().fill, rest);
  EXPECT_TRUE(QTest::qWaitFor([&] { return button.currentLook().fill == Theme::surfaceHover; }, 5000));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&button, &leave);
  EXPECT_FALSE(button.state().hovering);
  EXPECT_EQ(button.currentLook().fill, Theme::surfaceHover);
  EXPECT_TRUE(QTest::qWaitFor([&] { return button.currentLook().fill == rest; }, 5000));
}

TEST(IconButton, KeepsTheCallersActiveStateAndItsTooltip) {
  IconButton button(QStringLiteral("play.fill"), QStringLiteral("Play"), true, 28);
  EXPECT_EQ(button.size(), QSize(28, 28));
  EXPECT_TRUE(button.state().isActive);
  button.setActive(false);
  EXPECT_FALSE(button.state().isActive);
  EXPECT_FALSE(button.toolTip().isEmpty());
}

}  // namespace
}  // namespace vx
