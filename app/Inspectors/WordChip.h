#pragma once
// The words of one transcript paragraph, painted as chips in one widget: the chips are placed by
// the flow row's rules once per document revision and width, a click is found by the chips'
// rectangles, and a new current word repaints only the old and the new chip.

#include <QWidget>
#include <functional>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "app/Inspectors/TranscriptState.h"
#include "core/Project/TimelineWord.h"

namespace vx {

// One chip's look and place, from the view state's rules. A chip is its word and one space of the
// font, half on each side, so that a paragraph reads at the text's own word spacing; the whole chip
// takes clicks, and a selected or current word's fill leaves a hairline to its neighbour's.
struct WordChip {
  static constexpr double kPoints = 12;
  static constexpr double kVerticalPadding = 1;
  static constexpr double kRadius = 3;
  static constexpr double kFillGap = 1;

  TimelineWord word;
  bool isSelected = false;
  bool isCurrent = false;
};

class WordParagraph : public QWidget {
 public:
  // `first` is the index of the paragraph's first word among all words.
  WordParagraph(std::vector<WordChip> chips, std::size_t first, QWidget* parent = nullptr);

  // Clicks, with the index among all words and the modifiers held at the click.
  std::function<void(std::size_t, TranscriptState::Modifiers)> onClick;
  std::function<void(std::size_t)> onDoubleClick;

  void setSelection(const std::unordered_set<UUID>& selected);
  // Marks the word at `index` (among all words) as current, none for no word of this paragraph.
  void setCurrent(std::optional<std::size_t> index);
  std::size_t first() const { return first_; }
  std::size_t count() const { return chips_.size(); }
  const WordChip& chip(std::size_t i) const { return chips_[i]; }
  // Where the chip at local index `i` lies, laid out at the current width.
  QRectF chipRect(std::size_t i) const;
  // Laying out at a width: the places of the chips, measured once per width.
  void layoutAt(double width) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {40, 18}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::optional<std::size_t> chipAt(const QPointF& p) const;

  std::vector<WordChip> chips_;
  std::size_t first_;
  std::vector<QSizeF> ideal_;
  double fillInset_ = 0;
  mutable double laidOutWidth_ = -1;
  mutable std::vector<QPointF> places_;
  mutable double height_ = 0;
  std::optional<std::size_t> current_;
  bool swallowRelease_ = false;
};

}  // namespace vx
