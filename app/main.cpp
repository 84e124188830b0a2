// Program entry: starts the application core and shows the main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setObjectName("frmSetTool");
    window.resize(900, 640);
    window.show();
    return app.exec();
}
