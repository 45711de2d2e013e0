#include "sharedpicture.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSGTextureMaterial>
#include <algorithm>
#include <array>

namespace {

// The textures of the shared pictures, one per look and window, alive while a node shows them.
// Nodes are made, changed and destroyed on the render thread; the lock covers several windows.
class SharedTextures
{
public:
    static QSGTexture* acquire(QQuickWindow* window, const QString& key, const std::function<QImage()>& render)
    {
        const QMutexLocker locker(&lock());
        Entry& entry = entries()[window][key];
        if (!entry.texture) {
            const QImage image = render();
            if (image.isNull()) {
                entries()[window].remove(key);
                return nullptr;
            }
            entry.texture = window->createTextureFromImage(image);
        }
        ++entry.users;
        return entry.texture;
    }

    static void release(QQuickWindow* window, const QString& key)
    {
        const QMutexLocker locker(&lock());
        const auto perWindow = entries().find(window);
        if (perWindow == entries().end())
            return;
        const auto entry = perWindow->find(key);
        if (entry == perWindow->end() || --entry->users > 0)
            return;
        delete entry->texture;
        perWindow->erase(entry);
        if (perWindow->isEmpty())
            entries().erase(perWindow);
    }

private:
    struct Entry
    {
        QSGTexture* texture = nullptr;
        int users = 0;
    };
    static QMutex& lock()
    {
        static QMutex mutex;
        return mutex;
    }
    static QHash<QQuickWindow*, QHash<QString, Entry>>& entries()
    {
        static QHash<QQuickWindow*, QHash<QString, Entry>> map;
        return map;
    }
};

// The texture an item's node shows, held while the node shows it.
struct Holder
{
    explicit Holder(QQuickWindow* window)
        : window(window)
    { }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() { show({}, nullptr); }

    void show(const QString& newKey, QSGTexture* newTexture)
    {
        if (texture)
            SharedTextures::release(window, key);
        key = newKey;
        texture = newTexture;
    }

    QQuickWindow* const window;
    QString key;
    QSGTexture* texture = nullptr;
};

// The pieces of one item as the quads of one geometry: the renderer keeps one entry per item
// instead of one per piece (a list shows hundreds of items), and a software rasteriser's driver
// keeps less for the frame.
class QuadsNode : public QSGGeometryNode
{
public:
    explicit QuadsNode(QQuickWindow* window)
        : holder(window)
        , geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0, 0, QSGGeometry::UnsignedShortType)
    {
        geometry.setDrawingMode(QSGGeometry::DrawTriangles);
        setGeometry(&geometry);
        material.setFiltering(QSGTexture::Linear);
        opaqueMaterial.setFiltering(QSGTexture::Linear);
        setMaterial(&material);
        setOpaqueMaterial(&opaqueMaterial);
    }

    void show(const QString& key, QSGTexture* texture)
    {
        holder.show(key, texture);
        material.setTexture(texture);
        opaqueMaterial.setTexture(texture);
        markDirty(DirtyMaterial);
    }

    void setPieces(const QList<SharedPicture::Piece>& pieces)
    {
        const int count = int(pieces.size());
        if (geometry.vertexCount() != 4 * count)
            geometry.allocate(4 * count, 6 * count);
        // A piece's source is in the picture's pixels; the texture may hold the picture in part of it.
        const QSize size = holder.texture->textureSize();
        const QRectF within = holder.texture->normalizedTextureSubRect();
        const qreal scaleX = size.width() > 0 ? within.width() / size.width() : 0;
        const qreal scaleY = size.height() > 0 ? within.height() / size.height() : 0;
        QSGGeometry::TexturedPoint2D* vertex = geometry.vertexDataAsTexturedPoint2D();
        quint16* index = geometry.indexDataAsUShort();
        for (int i = 0; i < count; ++i) {
            const QRectF& target = pieces.at(i).target;
            const QRectF& from = pieces.at(i).source;
            const auto left = float(within.left() + from.left() * scaleX);
            const auto right = float(within.left() + from.right() * scaleX);
            const auto top = float(within.top() + from.top() * scaleY);
            const auto bottom = float(within.top() + from.bottom() * scaleY);
            vertex[0].set(float(target.left()), float(target.top()), left, top);
            vertex[1].set(float(target.left()), float(target.bottom()), left, bottom);
            vertex[2].set(float(target.right()), float(target.top()), right, top);
            vertex[3].set(float(target.right()), float(target.bottom()), right, bottom);
            const auto first = quint16(4 * i);
            const std::array<quint16, 6> corners{first, quint16(first + 1), quint16(first + 2), quint16(first + 2),
                quint16(first + 1), quint16(first + 3)};
            std::copy(corners.cbegin(), corners.cend(), index);
            vertex += 4;
            index += 6;
        }
        markDirty(DirtyGeometry);
    }

    Holder holder;
    QSGGeometry geometry;
    QSGTextureMaterial material;
    QSGOpaqueTextureMaterial opaqueMaterial;
};

// The pieces of one item as image nodes, for the software renderer, which draws no geometry of
// its own making.
class PiecesNode : public QSGNode
{
public:
    explicit PiecesNode(QQuickWindow* window)
        : holder(window)
    { }
    ~PiecesNode() override
    {
        // The pieces go first: they show the texture until they are gone.
        while (QSGNode* piece = firstChild())
            delete piece;
    }

    void show(const QString& key, QSGTexture* texture)
    {
        // The pieces go before the old texture may: a renderer would read it through them.
        while (QSGNode* piece = firstChild())
            delete piece;
        holder.show(key, texture);
    }

    void setPieces(const QList<SharedPicture::Piece>& pieces)
    {
        const int count = int(pieces.size());
        while (childCount() > count)
            delete lastChild();
        while (childCount() < count) {
            QSGImageNode* piece = holder.window->createImageNode();
            piece->setFlag(QSGNode::OwnedByParent);
            piece->setOwnsTexture(false);
            piece->setFiltering(QSGTexture::Linear);
            // The software renderer reads the texture as soon as the piece joins the tree.
            piece->setTexture(holder.texture);
            appendChildNode(piece);
        }
        auto* imageNode = static_cast<QSGImageNode*>(firstChild());
        for (const SharedPicture::Piece& piece : pieces) {
            imageNode->setTexture(holder.texture);
            imageNode->setRect(piece.target);
            imageNode->setSourceRect(piece.source);
            imageNode = static_cast<QSGImageNode*>(imageNode->nextSibling());
        }
    }

    Holder holder;
};

template <typename Node>
QSGNode* update(QQuickWindow* window, QSGNode* oldNode, const QString& key, const std::function<QImage()>& render,
    const QList<SharedPicture::Piece>& pieces)
{
    auto* node = static_cast<Node*>(oldNode);
    if (!node || node->holder.key != key) {
        QSGTexture* texture = SharedTextures::acquire(window, key, render);
        if (!texture) {
            delete node;
            return nullptr;
        }
        if (!node)
            node = new Node(window);
        node->show(key, texture);
    }
    node->setPieces(pieces);
    return node;
}

} // namespace

QSGNode* SharedPicture::updateNode(QQuickWindow* window, QSGNode* oldNode, const QString& key,
    const std::function<QImage()>& render, const QList<Piece>& pieces)
{
    // A window keeps its renderer: the node made before is of the same kind.
    if (window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        return update<PiecesNode>(window, oldNode, key, render, pieces);
    return update<QuadsNode>(window, oldNode, key, render, pieces);
}
