// Placeholder entry of the desktop program until the main window is built.
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::puts("The desktop program is not built yet.");
    return 0;
}
