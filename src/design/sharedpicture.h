#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>

class QImage;
class QQuickWindow;
class QSGNode;

/// Pictures drawn on the CPU once per look, size and scale and shown by every item of a window
/// that has that look: one texture, however many rows of a list show it.
namespace SharedPicture {

struct Piece
{
    QRectF target;
    /// In the picture's pixels.
    QRectF source;
};

/// The scene-graph node that shows `pieces` of the picture named `key` in `window`, made from
/// `oldNode` (a node this function returned, or null). `render` draws the picture when the window
/// has no texture of that name yet. Returns null when the picture is empty. Call from
/// `updatePaintNode`.
QSGNode* updateNode(QQuickWindow* window, QSGNode* oldNode, const QString& key, const std::function<QImage()>& render,
    const QList<Piece>& pieces);

} // namespace SharedPicture
