#pragma once
// How every sheet is made a window: a dialog of the window it belongs to, so that a window manager
// keeps it over that window and out of the taskbar, and without the manager's title bar and border,
// since a sheet is a part of its window and not a window to move, shrink or close on its own.

#include <QtCore/qnamespace.h>

namespace vx {

inline constexpr Qt::WindowFlags kSheetWindowFlags = Qt::Dialog | Qt::FramelessWindowHint;

}  // namespace vx
