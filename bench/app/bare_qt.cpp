// The yardstick for start-up time: a bare Qt window with the same title and
// size as Corvane's, holding one each of the widget kinds it uses, and doing
// nothing else.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Corvane — Tk"));
    window.resize(820, 560);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QPushButton(QStringLiteral("Load Audio")));
    layout->addWidget(new QLabel(QStringLiteral("No file loaded")));
    layout->addWidget(new QLineEdit);
    layout->addWidget(new QTreeView);
    window.show();
    return QApplication::exec();
}
