#include "app/DesignSheet/ContactSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <array>

#include "app/DesignSheet/RailPreview.h"
#include "app/DesignSheet/ToolbarPreview.h"
#include "app/DesignSystem/Chip.h"
#include "app/DesignSystem/ChipRow.h"
#include "app/DesignSystem/EmptyStateView.h"
#include "app/DesignSystem/IconButton.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/SectionHeader.h"
#include "app/DesignSystem/SectionLabel.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/SwatchGrid.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

namespace {

// The desktop palette's named colours (dark scheme) that the sample backgrounds blend.
constexpr QColor kBlue(10, 132, 255);
constexpr QColor kCyan(100, 210, 255);
constexpr QColor kPurple(191, 90, 242);
constexpr QColor kIndigo(94, 92, 230);
constexpr QColor kGreen(48, 209, 88);
constexpr QColor kTeal(64, 200, 224);
constexpr QColor kPink(255, 55, 95);
constexpr QColor kOrange(255, 159, 10);
constexpr QColor kGray(142, 142, 147);
constexpr QColor kBlack(0, 0, 0);
constexpr QColor kMint(102, 212, 207);
constexpr QColor kRed(255, 69, 58);

std::vector<ChoiceOption<int>> options(std::initializer_list<const char*> labels) {
  std::vector<ChoiceOption<int>> list;
  int value = 0;
  for (const char* label : labels) list.push_back({value++, QString::fromUtf8(label)});
  return list;
}

// A panel surface behind an empty state of a fixed height.
class EmptyStateCard : public QWidget {
 public:
  explicit EmptyStateCard(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EmptyStateView(QStringLiteral("film.stack"), QStringLiteral("No projects yet"),
                                         QStringLiteral("Your recordings will appear here."),
                                         QStringLiteral("Start recording"), [] {}));
    setFixedHeight(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintPanelSurface(painter, QRectF(rect()), 10, Theme::surface);
  }
};

QHBoxLayout* row(int spacing) {
  auto* r = new QHBoxLayout;
  r->setSpacing(spacing);
  r->setContentsMargins(0, 0, 0, 0);
  return r;
}

}  // namespace

std::pair<QColor, QColor> ContactSheet::swatch(int value) {
  static constexpr std::array<std::pair<QColor, QColor>, 8> table = {{
      {kBlue, kCyan},
      {Theme::accent, Theme::ember},
      {kPurple, kIndigo},
      {kGreen, kTeal},
      {kPink, kOrange},
      {kGray, kBlack},
      {kMint, kBlue},
      {kRed, kPurple},
  }};
  return table[static_cast<std::size_t>(value % 8)];
}

ContactSheet::ContactSheet(QWidget* parent) : QWidget(parent) {
  auto* root = new QHBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  rail_ = new RailPreview(tool_, this);
  root->addWidget(rail_);

  auto* main = new QVBoxLayout;
  main->setContentsMargins(16, 16, 16, 16);
  main->setSpacing(16);
  main->addWidget(new ToolbarPreview(this));
  auto* columns = row(16);
  columns->addWidget(buildFirstColumn(), 0, Qt::AlignTop);
  columns->addWidget(buildSecondColumn(), 0, Qt::AlignTop);
  columns->addStretch(1);
  main->addLayout(columns);
  main->addWidget(new SectionLabel(QStringLiteral("Empty state")));
  main->addWidget(new EmptyStateCard(this));
  main->addStretch(1);
  root->addLayout(main, 1);
}

QWidget* ContactSheet::buildFirstColumn() {
  auto* column = new QWidget(this);
  column->setFixedWidth(340);
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(12);
  stack->addWidget(new SectionLabel(QStringLiteral("Buttons")));

  auto* first = row(8);
  first->addWidget(new StyledButton(QStringLiteral("Export"), PrimaryButtonStyle{Theme::accent, false, 28}));
  first->addWidget(new StyledButton(QStringLiteral("Voiceover"), SecondaryButtonStyle{false}));
  first->addWidget(new StyledButton(QStringLiteral("Discard"), GhostButtonStyle{}));
  first->addStretch(1);
  stack->addLayout(first);

  auto* second = row(8);
  second->addWidget(
      new StyledButton(QStringLiteral("Record"), PrimaryButtonStyle{Theme::recording, false, 28}));
  auto* disabled = new StyledButton(QStringLiteral("Disabled"), SecondaryButtonStyle{false});
  disabled->setObjectName(QStringLiteral("disabled"));
  disabled->setEnabled(false);
  second->addWidget(disabled);
  second->addWidget(
      new IconButton(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Undo"), false, 28));
  auto* play = new IconButton(QStringLiteral("play.fill"), QStringLiteral("Play"), true, 28);
  play->setObjectName(QStringLiteral("play"));
  second->addWidget(play);
  second->addStretch(1);
  stack->addLayout(second);

  stack->addWidget(new SectionLabel(QStringLiteral("Status")));
  auto* status = row(8);
  status->addWidget(new Chip(QStringLiteral("9:16"), Theme::accent, QStringLiteral("lock.fill")));
  status->addWidget(new Chip(QStringLiteral("Clean"), Theme::success, QStringLiteral("checkmark")));
  status->addWidget(
      new Chip(QStringLiteral("3 dropped"), Theme::warning, QStringLiteral("exclamationmark.triangle.fill")));
  status->addWidget(new Chip(QStringLiteral("60 fps"), Theme::textSecondary));
  status->addStretch(1);
  stack->addLayout(status);

  stack->addWidget(new SectionLabel(QStringLiteral("Type scale")));
  auto* scale = new QVBoxLayout;
  scale->setSpacing(5);
  scale->addWidget(plainLabel(QStringLiteral("Display 19"), Theme::Typography::display(), Theme::text));
  scale->addWidget(plainLabel(QStringLiteral("Title 15"), Theme::Typography::title(), Theme::text));
  scale->addWidget(plainLabel(QString::fromUtf8("Body 12 \u2014 the reading size"), Theme::Typography::body(),
                              Theme::textSecondary));
  scale->addWidget(plainLabel(QString::fromUtf8("Caption 11 \u2014 secondary detail"),
                              Theme::Typography::caption(), Theme::textTertiary));
  scale->addWidget(plainLabel(QString::fromUtf8("00:12.480 \u00b7 1920\u00d71080"), Theme::Typography::mono(),
                              Theme::textSecondary));
  stack->addLayout(scale);
  return column;
}

QWidget* ContactSheet::buildSecondColumn() {
  auto* column = new QWidget(this);
  column->setFixedWidth(290);
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(16);
  auto pair = [stack](QWidget* header, QWidget* control) {
    auto* group = new QVBoxLayout;
    group->setSpacing(8);
    group->addWidget(header);
    group->addWidget(control);
    stack->addLayout(group);
  };
  pair(new SectionHeader(QStringLiteral("Aspect ratio"), QStringLiteral("Matches your recording")),
       ChipRow::make(options({"Auto", "16:9", "4:3", "1:1", "9:16"}), Binding<int>::to(aspect_)));
  pair(new SectionHeader(QStringLiteral("Zoom level"), QStringLiteral("How close each zoom pushes in")),
       ChipRow::make(options({"1.25\u00d7", "1.5\u00d7", "1.75\u00d7", "2\u00d7", "2.25\u00d7"}),
                     Binding<int>::to(zoom_)));
  pair(new SectionHeader(QStringLiteral("Playback speed")),
       ChipRow::make(options({"0.5\u00d7", "0.75\u00d7", "1\u00d7", "1.5\u00d7", "2\u00d7"}),
                     Binding<int>::to(speed_)));

  std::vector<ChoiceOption<int>> backgrounds;
  for (int v = 0; v < 8; ++v) backgrounds.push_back({v, QStringLiteral("Background %1").arg(v + 1)});
  pair(new SectionHeader(QStringLiteral("Background"), QStringLiteral("Gradient, colour or your own photo")),
       SwatchGrid::make<int>(std::move(backgrounds), Binding<int>::to(background_), 4,
                             [](QPainter& painter, const QRectF& rect, const int& value) {
                               const auto [first, second] = swatch(value);
                               QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
                               gradient.setColorAt(0, first);
                               gradient.setColorAt(1, second);
                               painter.fillRect(rect, gradient);
                             }));
  return column;
}

void ContactSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::canvas);
}

}  // namespace vx
