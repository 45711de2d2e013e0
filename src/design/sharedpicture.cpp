#include "sharedpicture.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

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

// The pieces of one item, all cut from one shared texture.
class PatchNode : public QSGNode
{
public:
    explicit PatchNode(QQuickWindow* window)
        : window(window)
    { }
    ~PatchNode() override
    {
        // The pieces go first: they show the texture until they are gone.
        while (QSGNode* piece = firstChild())
            delete piece;
        show({}, nullptr);
    }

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

} // namespace

QSGNode* SharedPicture::updateNode(QQuickWindow* window, QSGNode* oldNode, const QString& key,
    const std::function<QImage()>& render, const QList<Piece>& pieces)
{
    auto* node = static_cast<PatchNode*>(oldNode);
    if (!node || node->key != key) {
        QSGTexture* texture = SharedTextures::acquire(window, key, render);
        if (!texture) {
            delete node;
            return nullptr;
        }
        if (!node)
            node = new PatchNode(window);
        // The pieces go before the old texture may: a renderer would read it through them.
        while (QSGNode* piece = node->firstChild())
            delete piece;
        node->show(key, texture);
    }

    const int count = int(pieces.size());
    while (node->childCount() > count)
        delete node->lastChild();
    while (node->childCount() < count) {
        QSGImageNode* piece = window->createImageNode();
        piece->setFlag(QSGNode::OwnedByParent);
        piece->setOwnsTexture(false);
        piece->setFiltering(QSGTexture::Linear);
        // The software renderer reads the texture as soon as the piece joins the tree.
        piece->setTexture(node->texture);
        node->appendChildNode(piece);
    }
    auto* imageNode = static_cast<QSGImageNode*>(node->firstChild());
    for (const Piece& piece : pieces) {
        imageNode->setTexture(node->texture);
        imageNode->setRect(piece.target);
        imageNode->setSourceRect(piece.source);
        imageNode = static_cast<QSGImageNode*>(imageNode->nextSibling());
    }
    return node;
}
