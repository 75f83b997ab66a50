#include "app/Home/HomeView.h"

namespace vx {
HomeView::HomeView(vx::AppModel&, QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("homeView")); }
}  // namespace vx
