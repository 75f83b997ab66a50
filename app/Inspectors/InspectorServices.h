#pragma once
// What the inspectors open beside themselves: the colour picker, the open panel for pictures and
// the thumbnail decoder. The pane makes the system's own unless the caller (a test) gives others.

namespace vx {

class ColorPicker;
class FileOpenPanel;
class ImageOpenPanel;

struct InspectorServices {
  ColorPicker* colours = nullptr;
  ImageOpenPanel* images = nullptr;
  FileOpenPanel* files = nullptr;
};

}  // namespace vx
