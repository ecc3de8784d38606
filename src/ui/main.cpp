#include "tallimo_u1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    TfTallimo fTallimo;
    fTallimo.show();
    return QApplication::exec();
}
