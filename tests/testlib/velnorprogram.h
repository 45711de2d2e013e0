#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

/// The `velnor` program of this build, for tests that start it as the desktop would.
inline QString velnorBinary()
{
    return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../src/velnor")).absoluteFilePath();
}
