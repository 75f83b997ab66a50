#pragma once
// The home screen's offer to recover or discard each unfinished recording the model lists; it
// follows `AppModel::recoverable` as it changes and hides itself while the list is empty.

#include <QWidget>
#include <set>
#include <vector>

#include "app/Home/RecoveryBannerState.h"
#include "appmodel/Observable.h"
#include "core/Util/UUID.h"

class QVBoxLayout;

namespace vx {

class AppModel;
class StyledButton;

class RecoveryBanner : public QWidget {
 public:
  explicit RecoveryBanner(AppModel& model, QWidget* parent = nullptr);

  static constexpr int kCardSpacing = 8;
  static constexpr int kRowSpacing = 6;
  static constexpr int kButtonSpacing = 8;
  static constexpr int kPadding = 12;
  static constexpr double kTitlePoints = 12;
  static constexpr double kDetailPoints = 10;

  const std::vector<RecoveryBannerState::Card>& cards() const { return cards_; }
  // The buttons of card `index`, in the order shown.
  StyledButton* recoverButton(std::size_t index) const;
  StyledButton* discardButton(std::size_t index) const;

  // The gestures of card `id`.
  void recover(const UUID& id);
  void discard(const UUID& id);

 private:
  void rebuild();

  AppModel& model_;
  std::set<UUID> recovering_;
  std::vector<RecoveryBannerState::Card> cards_;
  std::vector<QWidget*> cardWidgets_;
  QVBoxLayout* column_;
  Subscription subscription_;
};

}  // namespace vx
