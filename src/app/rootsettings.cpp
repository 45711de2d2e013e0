/*
 * Reads and writes the first-run flag straight through QSettings, with no copy of its own, so the
 * one shared object mainly carries the change signal.
 */
#include "rootsettings.h"

#include <QJSEngine>
#include <QSettings>

RootSettings::RootSettings(QObject* parent)
    : QObject(parent)
{ }

RootSettings* RootSettings::instance()
{
    static RootSettings* const settings = new RootSettings(nullptr);
    return settings;
}

RootSettings* RootSettings::create(QQmlEngine*, QJSEngine*)
{
    RootSettings* settings = instance();
    // Keeps the QML engine from deleting an object that `instance()` goes on handing out.
    QJSEngine::setObjectOwnership(settings, QJSEngine::CppOwnership);
    return settings;
}

bool RootSettings::onboarded() const
{
    return QSettings().value(onboardedKey, false).toBool();
}

void RootSettings::setOnboarded(bool onboarded)
{
    if (onboarded == this->onboarded())
        return;
    QSettings().setValue(onboardedKey, onboarded);
    Q_EMIT onboardedChanged();
}
