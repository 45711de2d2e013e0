#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

/// A circular containment mask for an item (`containmentMask: CircleMask { ... }`): only points
/// within `radius` of `centre` (item coordinates) take clicks and hover.
class CircleMask : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QPointF centre READ centre WRITE setCentre NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)

public:
    explicit CircleMask(QObject* parent = nullptr);

    QPointF centre() const { return m_centre; }
    void setCentre(const QPointF& centre);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    Q_INVOKABLE bool contains(const QPointF& point) const;

Q_SIGNALS:
    void changed();

private:
    QPointF m_centre;
    qreal m_radius = 0;
};
