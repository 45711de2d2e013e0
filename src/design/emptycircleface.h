#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

class SoftShape;

/// The completion circle's empty face as one picture: a light rim showing under its lower edge,
/// a vertical gradient, a soft inner shadow along the top and a half-point border. Every circle of
/// the same look, size and scale in a window shows one shared texture: a list draws one per row.
/// Give it a square size; the rim reaches one point below it.
class EmptyCircleFace : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QColor topColor READ topColor WRITE setTopColor NOTIFY lookChanged)
    Q_PROPERTY(QColor bottomColor READ bottomColor WRITE setBottomColor NOTIFY lookChanged)
    Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor NOTIFY lookChanged)
    Q_PROPERTY(QColor rimColor READ rimColor WRITE setRimColor NOTIFY lookChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY lookChanged)

public:
    explicit EmptyCircleFace(QQuickItem* parent = nullptr);
    ~EmptyCircleFace() override;

    QColor topColor() const { return m_topColor; }
    void setTopColor(const QColor& color);
    QColor bottomColor() const { return m_bottomColor; }
    void setBottomColor(const QColor& color);
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor& color);
    QColor rimColor() const { return m_rimColor; }
    void setRimColor(const QColor& color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);

    /// The picture at `devicePixelRatio`, the rim's extra point included (exposed for tests).
    QImage render(qreal devicePixelRatio) const;

Q_SIGNALS:
    void lookChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void assign(QColor& member, const QColor& value);
    /// Sets the inner shadow for the circle's size and colour.
    void shapeShadow();
    QString key(qreal devicePixelRatio) const;

    QColor m_topColor = Qt::white;
    QColor m_bottomColor = Qt::white;
    QColor m_shadowColor = Qt::transparent;
    QColor m_rimColor = Qt::transparent;
    QColor m_borderColor = Qt::transparent;
    /// The inner shadow, drawn into the picture (never shown as an item).
    std::unique_ptr<SoftShape> m_shadow;
};
