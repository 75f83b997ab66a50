#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "app/DesignSystem/ElidedLabel.h"
#include "app/DesignSystem/EmptyStateView.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/SectionHeader.h"
#include "app/DesignSystem/SectionLabel.h"
#include "app/DesignSystem/StyledButton.h"

namespace vx {
namespace {

TEST(Panel, ShowsAHeadingOnlyWithATitle) {
  QPointer<QWidget> accessory = new QWidget;
  Panel untitled(new QLabel(QStringLiteral("content")), std::nullopt, accessory);
  EXPECT_EQ(untitled.heading(), nullptr);
  // An accessory without a title does not appear.
  EXPECT_TRUE(accessory.isNull());

  auto* button = new StyledButton(QStringLiteral("Reset"), GhostButtonStyle{});
  Panel titled(new QLabel(QStringLiteral("content")), QStringLiteral("Cursor"), button);
  ASSERT_NE(titled.heading(), nullptr);
  EXPECT_EQ(titled.heading()->accessory(), button);
  EXPECT_EQ(titled.heading()->textLabel()->text(), QStringLiteral("Cursor"));

  // An empty panel is still a 24 × 24 card.
  Panel empty(nullptr);
  EXPECT_EQ(empty.sizeHint(), QSize(24, 24));
}

TEST(SectionLabel, KeepsItsWholeTextOnOneLine) {
  const QString text = QStringLiteral("A heading that is much longer than its row");
  SectionLabel label(text, new StyledButton(QStringLiteral("Edit"), GhostButtonStyle{}));
  label.resize(80, 30);
  label.show();
  EXPECT_EQ(label.textLabel()->text(), text);
  EXPECT_FALSE(label.textLabel()->wordWrap());
  EXPECT_GE(label.textLabel()->width(), label.textLabel()->sizeHint().width());
}

TEST(SectionHeader, ShortensAHintThatIsTooLong) {
  SectionHeader bare(QStringLiteral("Playback speed"));
  EXPECT_EQ(bare.hintLabel(), nullptr);
  SectionHeader header(QStringLiteral("Zoom level"),
                       QStringLiteral("How close each zoom pushes in, and how long it takes to get there"));
  header.resize(120, 40);
  header.show();
  ASSERT_NE(header.hintLabel(), nullptr);
  EXPECT_TRUE(header.hintLabel()->shownText().endsWith(QChar(0x2026)));
  EXPECT_LE(header.hintLabel()->width(), 120);
}

TEST(EmptyStateView, HasAButtonOnlyWithBothTitleAndAction) {
  int runs = 0;
  EmptyStateView both(QStringLiteral("film.stack"), QStringLiteral("No projects yet"),
                      QStringLiteral("Your recordings will appear here."), QStringLiteral("Start recording"),
                      [&runs] { ++runs; });
  ASSERT_NE(both.actionButton(), nullptr);
  both.resize(500, 300);
  both.show();
  QTest::mouseClick(both.actionButton(), Qt::LeftButton);
  EXPECT_EQ(runs, 1);
  EmptyStateView titleOnly(QStringLiteral("film.stack"), QStringLiteral("t"), QStringLiteral("m"),
                           QStringLiteral("Start recording"));
  EXPECT_EQ(titleOnly.actionButton(), nullptr);
  EmptyStateView actionOnly(QStringLiteral("film.stack"), QStringLiteral("t"), QStringLiteral("m"),
                            std::nullopt, [] {});
  EXPECT_EQ(actionOnly.actionButton(), nullptr);
}

TEST(EmptyStateView, WrapsALongMessageAtThreeHundredPoints) {
  const QString longMessage = QString(QStringLiteral("Your recordings will appear here. ")).repeated(6);
  EmptyStateView view(QStringLiteral("film.stack"), QStringLiteral("No projects yet"), longMessage);
  view.resize(800, 400);
  view.show();
  EXPECT_LE(view.messageLabel()->width(), EmptyStateView::kMessageWidth);
  EXPECT_GT(view.messageLabel()->height(), 2 * QFontMetrics(view.messageLabel()->font()).height());
  EmptyStateView shortOne(QStringLiteral("film.stack"), QStringLiteral("t"), QStringLiteral("Nothing here."));
  shortOne.resize(800, 400);
  shortOne.show();
  EXPECT_LT(shortOne.messageLabel()->height(), 2 * QFontMetrics(shortOne.messageLabel()->font()).height());
}

}  // namespace
}  // namespace vx
