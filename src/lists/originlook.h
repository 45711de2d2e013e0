#pragma once

#include "model/origin.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// How a task's origin presents itself: the label of its open button and the provider's colour.
/// QML singleton `OriginLook`.
class OriginLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit OriginLook(QObject* parent = nullptr);

    /// "Open in Slack"; "Open in Gmail" or "Open in Superhuman" after the mail client chosen now.
    Q_INVOKABLE static QString openLabel(Origin::Provider provider);
    /// The provider's colour for the appearance (Theme.appearance).
    Q_INVOKABLE static QColor tint(Origin::Provider provider, int appearance);
};
