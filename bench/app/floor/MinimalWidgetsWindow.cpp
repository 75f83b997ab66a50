// The floor of the launch benchmarks: the least a Qt Widgets program does to show a window of the
// recorder bar's size and draw it once.

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class FilledWindow final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x2c, 0x2c, 0x2e)); }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FilledWindow window;
  window.setWindowTitle(QStringLiteral("Floor Window"));
  window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  window.resize(480, 64);
  window.show();
  return QApplication::exec();
}
