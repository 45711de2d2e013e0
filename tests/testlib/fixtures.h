#pragma once

#include "model/jsoncodec.h"

#include <QFile>
#include <QString>

/// The JSON fixtures in tests/data. A missing fixture stops the test program: it is a broken checkout.
namespace Fixtures {

inline QByteArray fixtureBytes(const QString& name)
{
    QFile file(QStringLiteral(VELNOR_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

inline Json fixture(const QString& name)
{
    return JsonCodec::parse(fixtureBytes(name));
}

} // namespace Fixtures
