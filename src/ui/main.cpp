#include "platform_choice.h"
#include "tallimo_u1.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    TPlatformArguments arguments(argc, argv, ChoosePlatform(CurrentSession(argc, argv)));
    QApplication application(arguments.count(), arguments.values());
    QApplication::setApplicationName(QStringLiteral("Tallimo"));
    QApplication::setApplicationVersion(QStringLiteral(TALLIMO_VERSION));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TALLIMO_APP_ID));
    QIcon icon;
    for (const char *size : {"32", "48", "256"})
        icon.addFile(QStringLiteral(":/icons/tallimo-%1.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(icon);

    TfTallimo fTallimo;
    fTallimo.show();
    return QApplication::exec();
}
