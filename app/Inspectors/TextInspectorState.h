#pragma once
// What the text inspector adds and edits: a new title, callout or command at the playhead's
// timeline time, the selected overlay and its editor's ranges and readouts, and the intro and
// outro cards with their defaults.

#include <optional>
#include <string>
#include <vector>

#include "app/Inspectors/CustomBinding.h"
#include "app/Model/InspectorRows.h"
#include "app/Model/LabeledOption.h"
#include "core/Project/AddedSpan.h"
#include "core/Project/Overlay.h"
#include "core/Project/TitleCard.h"

namespace vx {

class OpenDocument;
class EditorPreview;
struct DemoProject;
struct EditorSelection;

namespace TextInspectorState {

inline constexpr const char* kDraftText = "Introducing Vexmara";
inline constexpr double kAddedDuration = 3;
// How long an added overlay's entrance and exit take.
inline constexpr double kAddedAnimationDuration = 0.35;

enum class AddKind { title, callout, command };

// The overlay an add button makes, starting at timeline time `start`.
Overlay newOverlay(AddKind kind, const std::string& text, double start, double duration = kAddedDuration);

// Where an overlay added at timeline time `at` lies, and the time at which it shows whole: its
// entrance ends at `at` where there is room before it, and it keeps its length within the
// timeline. `wholeAt` is `at` unless the entrance or the exit would cover it there; then it is the
// nearest time the overlay is whole, where the playhead goes.
struct AddedPlacement {
  AddedSpan span;
  double wholeAt = 0;
  bool operator==(const AddedPlacement&) const = default;
};
AddedPlacement addedPlacement(double at, double timelineLength);

// The overlay the selection names in the open project, any kind.
std::optional<Overlay> selected(const std::optional<DemoProject>& project, const EditorSelection& selection);

// The "Start" slider's end: the timeline's length, at least 0.1 s.
double startMaximum(const std::optional<DemoProject>& project);

std::string startText(double seconds);     // "0:04"
std::string durationText(double seconds);  // "3.0s"
std::string percentText(double v);         // "50%"
std::string sizeText(double v);            // "4.5%"
std::string cardSizeText(double v);        // "10%"

std::vector<LabeledOption<OverlayAnimation>> animationOptions();

// The card a switched-on panel starts with: the intro's for the panel titled "Intro", else the
// outro's.
TitleCard defaultCard(bool intro);
inline constexpr const char* kOutroTitle = "Outro";

}  // namespace TextInspectorState

namespace TextEdits {

// Appends the overlay at the playhead's timeline time, whole there (the playhead moves to where it
// is whole when its entrance or exit would cover the playhead), and selects it; its id.
UUID add(OpenDocument& document, EditorPreview& preview, TextInspectorState::AddKind kind,
         const std::string& text);
void setColour(OpenDocument& document, const UUID& id, const RGBAColor& colour);
void remove(OpenDocument& document, const UUID& id);
// Replaces the whole intro (or outro) card, or removes it.
void setCard(OpenDocument& document, bool intro, const std::optional<TitleCard>& card);

}  // namespace TextEdits

}  // namespace vx

namespace vx::TextEdits {
// "X" or "Y" of the overlay's position; a change makes the overlay hand-made.
CustomBinding<double> positionAxis(OpenDocument& document, const Overlay& overlay, bool horizontal);
// The rows of the selected text's editor: its timing, position and size sliders and its entrance.
std::vector<InspectorRows::Row> editorRows(OpenDocument& document, const Overlay& overlay);
// The intro's (or outro's) length, text size and animation.
std::vector<InspectorRows::Row> cardRows(OpenDocument& document, bool intro);
// One field of the intro (or outro) card, written as the whole card; nothing while it is off.
template <class T>
CustomBinding<T> cardField(OpenDocument& document, bool intro, T TitleCard::*field);
}  // namespace vx::TextEdits

#include "app/Inspectors/TextCardField.h"
