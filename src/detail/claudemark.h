#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// The outside assistant's mark: a sunburst of 11 rays of different lengths in one fixed colour,
/// the same in light and dark. Square; decorative (its button carries the text).
class ClaudeMark : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    /// The side of the mark's square in points.
    Q_PROPERTY(qreal size READ markSize WRITE setMarkSize NOTIFY sizeChanged)

public:
    explicit ClaudeMark(QQuickItem* parent = nullptr);

    static QColor color() { return QColor::fromRgbF(0.851f, 0.467f, 0.341f); }

    qreal markSize() const { return m_size; }
    void setMarkSize(qreal size);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void sizeChanged();

private:
    qreal m_size = 19;
};
