#include "app/DesignSystem/PlainText.h"

#include <gtest/gtest.h>

#include <QTextDocument>

#include "app/DesignSystem/AspectTile.h"
#include "app/DesignSystem/EmptyStateView.h"
#include "app/DesignSystem/IconButton.h"
#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/SectionHeader.h"
#include "app/DesignSystem/SectionLabel.h"
#include "app/DesignSystem/Toggle2.h"

namespace vx {
namespace {

const QString kMarkup = QStringLiteral("<img src=x onerror=1><b>Demo</b> & co");

// What a tooltip shows once Qt has read it.
QString shownTooltip(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

TEST(PlainText, LabelsShowMarkupAsItsCharacters) {
  std::unique_ptr<QLabel> label(plainLabel(kMarkup, QFont(), Qt::white));
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->text(), kMarkup);

  EmptyStateView empty(QStringLiteral("film.stack"), kMarkup, kMarkup);
  EXPECT_EQ(empty.titleLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(empty.messageLabel()->textFormat(), Qt::PlainText);
  SectionLabel sectionLabel(kMarkup);
  EXPECT_EQ(sectionLabel.textLabel()->textFormat(), Qt::PlainText);
  SectionHeader header(kMarkup);
  EXPECT_EQ(header.titleLabel()->textFormat(), Qt::PlainText);
  Toggle2 toggle(kMarkup, kMarkup, Binding<bool>::to(std::make_shared<bool>(false)));
  EXPECT_EQ(toggle.label()->textFormat(), Qt::PlainText);
  EXPECT_EQ(toggle.subtitle()->textFormat(), Qt::PlainText);
}

TEST(PlainText, TooltipsShowMarkupAsItsCharacters) {
  EXPECT_EQ(shownTooltip(plainToolTip(kMarkup)), kMarkup);
  EXPECT_EQ(shownTooltip(plainToolTip(QStringLiteral("two\nlines"))), QStringLiteral("two\nlines"));
  EXPECT_EQ(plainToolTip(QString()), QString());
  IconButton button(QStringLiteral("play.fill"), kMarkup);
  EXPECT_EQ(shownTooltip(button.toolTip()), kMarkup);
  InspectorRow row(QStringLiteral("Blur"), new QWidget, kMarkup);
  EXPECT_EQ(shownTooltip(row.toolTip()), kMarkup);
  AspectTile tile(CanvasAspect{"x", "<i>wide</i>", "<b>detail</b>", 2.0}, false);
  EXPECT_EQ(shownTooltip(tile.toolTip()), QString::fromUtf8("<i>wide</i> \u2014 <b>detail</b>"));
}

TEST(PlainText, MenuItemsKeepTheirAmpersands) {
  EXPECT_EQ(plainMenuText(QStringLiteral("R&D && more")), QStringLiteral("R&&D &&&& more"));
}

}  // namespace
}  // namespace vx
