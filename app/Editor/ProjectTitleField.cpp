#include "app/Editor/ProjectTitleField.h"

#include <QPainter>
#include <QPointer>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Theme.h"
#include "app/Editor/EditorChromeState.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "core/Util/ControlCharacters.h"

namespace vx {

ProjectTitleField::ProjectTitleField(AppModel& model, QWidget* parent) : QLineEdit(parent), model_(model) {
  setObjectName(QStringLiteral("projectTitle"));
  setFrame(false);
  setPlaceholderText(QString::fromUtf8(EditorChrome::kTitlePlaceholder));
  setAccessibleName(QStringLiteral("Project name"));
  setToolTip(plainToolTip(QString::fromUtf8(EditorChrome::kRenameTip)));
  setFont(Theme::systemFont(12, QFont::DemiBold));
  setTextMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
  setMinimumWidth(kMinimumWidth);
  setMaximumWidth(kMaximumWidth);
  QPalette p = palette();
  p.setColor(QPalette::Text, Theme::text);
  p.setColor(QPalette::Base, Qt::transparent);
  p.setColor(QPalette::PlaceholderText, Theme::textTertiary);
  setPalette(p);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  connect(this, &QLineEdit::returnPressed, this, [this] { commit(); });
  // The width follows the name (sizeHint), which the layout asks again only when told.
  connect(this, &QLineEdit::textChanged, this, [this] { updateGeometry(); });
  // A different project reloads the text, and so does a name changed elsewhere (an agent, undo)
  // while the person is not typing here; what they type is never replaced under them.
  subscriptions_.push_back(
      model_.document().project.subscribe([this](const std::optional<DemoProject>& project) {
        const std::optional<UUID> id = project ? std::optional<UUID>(project->id) : std::nullopt;
        if (id != shownID_) return load();
        if (project && plainText(project->name) != shownName_ && !hasFocus()) load();
      }));
  load();
}

void ProjectTitleField::load() {
  const auto& project = *model_.document().project;
  shownID_ = project ? std::optional<UUID>(project->id) : std::nullopt;
  // Shown as plain text: a direction override in the name would show its end first.
  shownName_ = project ? plainText(project->name) : std::string();
  setText(QString::fromStdString(shownName_));
  ++loads_;
}

void ProjectTitleField::commit() {
  // Nothing typed: a name given elsewhere meanwhile stays, rather than the one shown before it.
  if (text().toStdString() == shownName_) {
    const auto& project = *model_.document().project;
    if (project && project->id == shownID_ && plainText(project->name) != shownName_) load();
    return;
  }
  QPointer<ProjectTitleField> self(this);
  const std::optional<UUID> id = shownID_;
  model_.projectFiles().rename(text().toStdString(), [self, id] {
    // The rename has ended, done, trimmed or refused: show the name the project has now, unless
    // the user is typing again or another project opened meanwhile.
    if (!self || self->hasFocus() || self->shownID_ != id) return;
    const auto& project = *self->model_.document().project;
    if (project && QString::fromStdString(plainText(project->name)) != self->text()) {
      self->setText(QString::fromStdString(plainText(project->name)));
      ++self->loads_;
    }
    if (project) self->shownName_ = plainText(project->name);
  });
}

void ProjectTitleField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  commit();
}

QSize ProjectTitleField::sizeHint() const {
  const QFontMetrics metrics(font());
  const QString shown = text().isEmpty() ? placeholderText() : text();
  const int width = metrics.horizontalAdvance(shown) + 2 * kHorizontalPadding + 8;
  return {std::clamp(width, kMinimumWidth, kMaximumWidth), metrics.height() + 2 * kVerticalPadding + 2};
}

void ProjectTitleField::paintEvent(QPaintEvent* event) {
  if (hasFocus()) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousCorners::path(QRectF(rect()), kRadius), Theme::surfaceRaised);
  }
  QLineEdit::paintEvent(event);
}

}  // namespace vx
