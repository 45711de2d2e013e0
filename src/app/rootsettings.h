#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// The standard settings the root view reads, shared by every window: a write from one window is
/// seen by all of them. Exposed to QML as the singleton `RootSettings`.
class RootSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    /// The first-run flow has been finished (setting "onboarded", default false). Nothing here
    /// ever resets it.
    Q_PROPERTY(bool onboarded READ onboarded WRITE setOnboarded NOTIFY onboardedChanged)

public:
    static constexpr QStringView onboardedKey = u"onboarded";

    /// The one instance of the process, made on first use.
    static RootSettings* instance();
    static RootSettings* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    bool onboarded() const;
    void setOnboarded(bool onboarded);

Q_SIGNALS:
    void onboardedChanged();

private:
    explicit RootSettings(QObject* parent);
};
