// The reference for the desktop program's start-up figure: an empty Qt
// dialog titled like Belvox, started and measured the same way.
#include <QApplication>
#include <QDialog>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("Belvox"));
    new QPushButton(QStringLiteral("OK"), &dlg);
    dlg.show();
    return QApplication::exec();
}
