#include "app/Shell/Appearance.h"

#include <QApplication>
#include <QStyleFactory>
#include <QToolTip>

#include "app/DesignSystem/Theme.h"

namespace vx::Appearance {

QPalette palette() {
  QPalette p;
  const auto set = [&p](QPalette::ColorRole role, const QColor& color, const QColor& disabled) {
    p.setColor(QPalette::Active, role, color);
    p.setColor(QPalette::Inactive, role, color);
    p.setColor(QPalette::Disabled, role, disabled);
  };
  set(QPalette::Window, Theme::surface, Theme::surface);
  set(QPalette::WindowText, Theme::text, Theme::textDisabled);
  set(QPalette::Base, Theme::canvas, Theme::canvas);
  set(QPalette::AlternateBase, Theme::surfaceRaised, Theme::surfaceRaised);
  set(QPalette::Text, Theme::text, Theme::textDisabled);
  set(QPalette::PlaceholderText, Theme::textTertiary, Theme::textDisabled);
  set(QPalette::Button, Theme::surfaceRaised, Theme::surface);
  set(QPalette::ButtonText, Theme::text, Theme::textDisabled);
  set(QPalette::BrightText, Theme::text, Theme::textDisabled);
  set(QPalette::Highlight, Theme::accent, Theme::surfaceActive);
  set(QPalette::HighlightedText, Theme::text, Theme::textDisabled);
  set(QPalette::ToolTipBase, Theme::surfaceRaised, Theme::surfaceRaised);
  set(QPalette::ToolTipText, Theme::text, Theme::textDisabled);
  set(QPalette::Link, Theme::accent, Theme::textDisabled);
  set(QPalette::Light, Theme::surfaceActive, Theme::surfaceActive);
  set(QPalette::Midlight, Theme::surfaceHover, Theme::surfaceHover);
  set(QPalette::Mid, Theme::surfaceRaised, Theme::surfaceRaised);
  set(QPalette::Dark, Theme::canvas, Theme::canvas);
  set(QPalette::Shadow, Theme::canvas, Theme::canvas);
  return p;
}

void apply(QApplication& application) {
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) application.setStyle(fusion);
  application.setPalette(palette());
  application.setFont(Theme::Typography::body());
  // Tips keep a palette of their own, taken from the platform's theme and not the application's:
  // without this they are light boxes on the dark interface.
  QToolTip::setPalette(palette());
  QToolTip::setFont(Theme::Typography::body());
}

}  // namespace vx::Appearance
