#pragma once
// The export sheet: presets, quality and size, frame rate, watermark and audio, the estimate,
// the sensitive-information note, and the footer that runs the export and shows its progress and
// result. The choices live in ExportSheetState; the footer mirrors the model's export state, so
// closing the sheet never stops an export and a sheet opened again shows where it is. "Stop Export"
// is the one way to end an export early.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/Editor/ExportSheetState.h"
#include "appmodel/Observable.h"

class QLabel;
class QVBoxLayout;

namespace vx {

class AppModel;
class PresetCard;
class StyledButton;

class ExportSheet : public QDialog {
 public:
  struct Desktop {
    // The save dialog: proposed name and the one file type → the chosen file, or nothing.
    std::function<std::optional<std::filesystem::path>(QWidget*, const QString&, ExportContainer)> chooseFile;
    // Shows the file selected in the file manager; called off the main thread.
    std::function<void(const std::filesystem::path&)> reveal;
    // Puts the file on the clipboard; whether it took it.
    std::function<bool(const std::filesystem::path&)> copy;
  };

  ExportSheet(AppModel& model, Desktop desktop, QWidget* parent = nullptr);

  static constexpr int kWidth = 620;
  static constexpr int kHeight = 600;
  static constexpr int kMargin = 16;
  static constexpr int kGridSpacing = 10;
  static constexpr int kColumns = 3;

  const ExportSheetState& state() const { return *state_; }
  ExportSheetState& mutableState() { return *state_; }
  // Shows state changed from outside (a test's choice).
  void refresh();

  const std::vector<PresetCard*>& cards() const { return cards_; }
  QWidget* optionsPanel() const { return options_; }
  QLabel* sizeNoteLabel() const { return sizeNote_; }
  QLabel* estimateLabel() const { return estimate_; }
  QWidget* sensitiveNote() const { return note_; }
  QLabel* statusLabel() const { return status_; }
  QWidget* exportedRow() const { return exported_; }
  QWidget* exportedMissingRow() const { return missing_; }
  StyledButton* exportButton() const { return export_; }
  StyledButton* copyButton() const { return copy_; }
  StyledButton* revealButton() const { return reveal_; }
  StyledButton* cancelButton() const { return cancel_; }
  StyledButton* stopButton() const { return stop_; }
  StyledButton* stopScanButton() const { return scanStop_; }
  QWidget* cancelledRow() const { return cancelled_; }

  // The export button's action.
  void startExport();

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The exported file may have gone while the sheet was away.
  void showEvent(QShowEvent* event) override;

 private:
  void rebuildOptions();
  void refreshTexts();
  void refreshFooter();
  void refreshNote();
  bool exportedFilePresent() const;
  const DemoProject* project() const;

  AppModel& model_;
  Desktop desktop_;
  std::shared_ptr<ExportSheetState> state_;
  std::vector<PresetCard*> cards_;
  QVBoxLayout* column_;
  QWidget* options_ = nullptr;
  QLabel* sizeNote_ = nullptr;
  QLabel* estimate_ = nullptr;
  QWidget* note_;
  QLabel* noteText_;
  StyledButton* scan_;
  QWidget* scanBar_;
  StyledButton* scanStop_;
  QWidget* progress_;
  QWidget* progressBar_;
  QLabel* status_;
  QWidget* exported_;
  QWidget* missing_;
  QWidget* cancelled_;
  StyledButton* stop_;
  StyledButton* reveal_;
  StyledButton* copy_;
  StyledButton* cancel_;
  StyledButton* export_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
