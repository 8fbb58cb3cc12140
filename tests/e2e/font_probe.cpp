// Prints the point size of the font Qt gives widgets in this environment, as
// the program gets it from the desktop's platform theme: "11".
#include <QApplication>
#include <QFont>
#include <cstdio>

int main(int argc, char* argv[]) {
    const QApplication app(argc, argv);
    const QFont font = QApplication::font();
    std::printf("%g\n", font.pointSizeF());
    return 0;
}
