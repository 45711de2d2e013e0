// test-labels: qml
#include "design/checkmark.h"
#include "design/emptycircleface.h"
#include "design/filepicture.h"
#include "design/softshape.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGNode>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A drawing item that keeps what it last handed the scene graph.
template <typename Item> class Recorded : public Item
{
public:
    // Not owned here: the scene graph owns the node. It stays null until the item returns one.
    QSGNode* node = nullptr;
    int asked = 0;

protected:
    // Runs while the scene graph synchronises, when the GUI thread is blocked, so the test can
    // read the plain members once grabWindow has returned.
    QSGNode* updatePaintNode(QSGNode* oldNode, QQuickItem::UpdatePaintNodeData* data) override
    {
        ++asked;
        node = Item::updatePaintNode(oldNode, data);
        return node;
    }
};

// Pairs an item with a way to read its recorded node, because the node member belongs to Recorded
// and cannot be reached through a QQuickItem pointer.
struct Subject
{
    std::unique_ptr<QQuickItem> item;
    // Captures the bare item pointer, so it may be called only while the item above is alive.
    std::function<QSGNode*()> node;
};

// The item type cannot be deduced from a lambda, so callers name it. The set-up runs before the
// item has a parent or a window.
template <typename Item> Subject subject(const std::function<void(Item&)>& setUp)
{
    auto* item = new Recorded<Item>;
    setUp(*item);
    return {std::unique_ptr<QQuickItem>(item), [item] { return item->node; }};
}

Subject make(const QString& kind)
{
    if (kind == u"shape"_s)
        return subject<SoftShape>([](SoftShape& shape) {
            shape.setRadius(12);
            shape.setBlur(6);
            shape.setColor(QColor(0, 0, 0, 60));
        });
    if (kind == u"circle"_s)
        return subject<EmptyCircleFace>([](EmptyCircleFace& face) {
            face.setTopColor(Qt::lightGray);
            face.setBottomColor(Qt::white);
        });
    if (kind == u"tick"_s)
        return subject<Checkmark>([](Checkmark& tick) { tick.setColor(Qt::white); });
    // The fallback for a kind not matched above, which in this table is "file". The picture comes
    // from the resource system, so the test needs no network.
    return subject<FilePicture>(
        [](FilePicture& picture) { picture.setSource(QUrl(u"qrc:/qt/qml/Velnor/assets/SlackLogo.svg"_s)); });
}

} // namespace

// The scene graph asks hidden items for their nodes as well. The items that draw on the CPU draw
// nothing until they show, and then at once.
class HiddenDrawingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Four kinds, each hidden in two ways, give eight rows.
    void drawsOnceShown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("hiddenByParent");
        for (const QString& kind : {u"shape"_s, u"circle"_s, u"tick"_s, u"file"_s}) {
            QTest::addRow("%s hidden", qPrintable(kind)) << kind << false;
            QTest::addRow("%s in a hidden parent", qPrintable(kind)) << kind << true;
        }
    }

    void drawsOnceShown()
    {
        QFETCH(QString, kind);
        QFETCH(bool, hiddenByParent);
        QQuickWindow window;
        window.resize(200, 200);
        // Declared after the window and before the subject, so destruction runs subject, parent,
        // window. A parent on the stack must be gone before the window deletes its children.
        QQuickItem parent(window.contentItem());
        parent.setSize(QSizeF(200, 200));
        const Subject subject = make(kind);
        QQuickItem* item = subject.item.get();
        item->setParentItem(&parent);
        item->setPosition(QPointF(40, 40));
        item->setSize(QSizeF(64, 64));
        // Hiding the parent makes the item invisible too, although setVisible was never called on
        // the item itself.
        QQuickItem* hidden = hiddenByParent ? &parent : item;
        hidden->setVisible(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        (void)window.grabWindow();
        // The grab renders a frame, so the item has had its chance to draw by now.
        QVERIFY(!subject.node());

        hidden->setVisible(true);
        (void)window.grabWindow();
        // A single frame after showing must be enough, hence no retry here.
        QSGNode* shown = subject.node();
        QVERIFY(shown);

        // Hidden again, it keeps what it drew: showing it once more draws nothing anew.
        hidden->setVisible(false);
        // Marks the item as changed. Without this the scene graph would have no reason to ask it
        // again, and the comparison below would prove nothing.
        item->update();
        (void)window.grabWindow();
        // The same pointer means that the old node was handed back and neither dropped nor
        // rebuilt.
        QCOMPARE(subject.node(), shown);
    }
};

QTEST_MAIN(HiddenDrawingTest)
#include "hiddendrawingtest.moc"
