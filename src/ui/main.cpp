/*
 * Starts the program: prepares the platform arguments, creates the application with its identity
 * and icon, then shows the window and runs the event loop.
 */
#include "identity_text.h"
#include "platform_choice.h"
#include "tallimo_identity.h"
#include "tallimo_u1.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    // Comes before QApplication, which reads the platform while it is constructed and keeps
    // referring to the argument count and values, so this object must outlive it.
    TPlatformArguments arguments(argc, argv, ChoosePlatform(CurrentSession(argc, argv)));
    QApplication application(arguments.count(), arguments.values());
    QApplication::setApplicationName(QStringLiteral("Tallimo"));
    QApplication::setApplicationVersion(IdentityText(identity::kVersion));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(IdentityText(identity::kAppId));
    QIcon icon;
    for (const char *size : {"32", "48", "256"})
        icon.addFile(QStringLiteral(":/icons/tallimo-%1.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(icon);

    TfTallimo fTallimo;
    fTallimo.show();
    return QApplication::exec();
}
