#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Lyravo");
  window.resize(1200, 830);
  window.show();
  return QApplication::exec();
}
