/*
 * Builds the program icon from the embedded PNG resources, one file per size in kIconSizes.
 */
#include "shell/ProgramIcon.h"

#include <QString>

static void InitIconResources() {
    Q_INIT_RESOURCE(belvox_icons);
}

QIcon ProgramIcon() {
    InitIconResources();
    QIcon icon;
    for (int size : kIconSizes)
        icon.addFile(QStringLiteral(":/icons/belvox-%1.png").arg(size), QSize(size, size));
    return icon;
}
