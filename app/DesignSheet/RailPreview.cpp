#include "app/DesignSheet/RailPreview.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

namespace {

constexpr double kSymbolPoints = 14;
constexpr double kTitlePoints = 9;
constexpr double kTileSpacing = 3;
constexpr double kTileRadius = 6;

class RailTile : public QWidget {
 public:
  RailTile(EditorTool tool, bool active, QWidget* parent) : QWidget(parent), tool_(tool), active_(active) {
    setFixedHeight(RailPreview::kTileHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setObjectName(QString::fromLatin1(EditorTools::rawValue(tool).data(),
                                      static_cast<qsizetype>(EditorTools::rawValue(tool).size())));
    setProperty("active", active);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const RailPreview::TileLook look = RailPreview::tileLook(active_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (active_) {
      painter.fillPath(ContinuousCorners::path(bounds, kTileRadius), look.fill);
      paintInnerBorder(painter, bounds, kTileRadius, 1, look.border);
    }
    const QFont titleFont = Theme::systemFont(kTitlePoints, QFont::Medium);
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double symbol = Symbols::boxFor(kSymbolPoints);
    const double top = bounds.center().y() - (symbol + kTileSpacing + titleHeight) / 2;
    const auto name = EditorTools::railSymbol(tool_);
    Symbols::paint(painter, QRectF(bounds.center().x() - symbol / 2, top, symbol, symbol),
                   QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())), look.foreground);
    const auto title = EditorTools::railTitle(tool_);
    painter.setFont(titleFont);
    painter.setPen(look.foreground);
    painter.drawText(QRectF(bounds.left(), top + symbol + kTileSpacing, bounds.width(), titleHeight),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size())));
  }

 private:
  EditorTool tool_;
  bool active_;
};

class InsetDivider : public QWidget {
 public:
  explicit InsetDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect().adjusted(RailPreview::kDividerInset, 0, -RailPreview::kDividerInset, 0),
                     Theme::stroke);
  }
};

}  // namespace

RailPreview::TileLook RailPreview::tileLook(bool active) {
  if (active) return {Theme::accent, Theme::accentSoft, Theme::opacity(Theme::accent, 0.32)};
  return {Theme::textSecondary, Qt::transparent, Qt::transparent};
}

RailPreview::RailPreview(EditorTool tool, QWidget* parent) : QWidget(parent), tool_(tool) {
  setFixedWidth(kWidth);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kHorizontalInset, kVerticalInset, kHorizontalInset, kVerticalInset);
  column->setSpacing(8);
  for (EditorTools::Group group : EditorTools::allGroups) {
    auto* block = new QVBoxLayout;
    block->setSpacing(2);
    for (EditorTool t : EditorTools::tools(group)) {
      auto* tile = new RailTile(t, t == tool_, this);
      block->addWidget(tile);
      tiles_.push_back(tile);
    }
    if (group != EditorTools::Group::autoGroup) {
      auto* divider = new InsetDivider(this);
      block->addWidget(divider);
      dividers_.push_back(divider);
    }
    column->addLayout(block);
    ++blocks_;
  }
  column->addStretch(1);
  new Hairline(this, Edge::trailing);
}

void RailPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::canvas);
}

}  // namespace vx
