// test-labels: qml
#include "app/mainwindowfixture.h"
#include "design/theme.h"
#include "lists/shownlistmodel.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "testlib/qmlharness.h"

#include <QQuickItem>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

// How a row item comes by a new state.
enum class RowChange
{
    Stays,
    Reused,
    AnotherTask
};
Q_DECLARE_METATYPE(RowChange)

// The task row as drawn, and the list pane's clicks with modifiers on the main window's fixture.
class TaskRowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;

    static QQuickItem* child(QQuickItem* row, const char* name)
    {
        return QmlHarness::findItem(row, QString::fromLatin1(name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_pin = MainWindowFixture::pinClock();
        MainWindowFixture::fill(*Store::shared());
        Theme::instance()->setAppearance(Theme::Appearance::Light);
    }

    void look_data()
    {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<qreal>("trailing");
        QTest::addColumn<qreal>("opacity");
        QTest::addColumn<bool>("outline");
        QTest::addColumn<bool>("originButton");
        QTest::addColumn<bool>("linkButton");
        QTest::addColumn<bool>("flag");

        const QByteArray link
            = "hasLink: true; link: ({url: 'https://example.org/a', kind: 'article', siteName: 'Example'});";
        const QByteArray origin = "origin: ({provider: 1, from: 'Sam', url: 'https://slack.com/x', date: ''});";
        QTest::newRow("plain, flagged") << QByteArray("important: true") << 14.0 << 1.0 << false << false << false
                                        << true;
        QTest::newRow("a link: thumbnail, 12 at the end") << link << 12.0 << 1.0 << false << false << true << false;
        QTest::newRow("origin beats thumbnail, padding follows the link")
            << link + origin << 12.0 << 1.0 << false << true << false << false;
        QTest::newRow("origin without a link keeps 14") << origin << 14.0 << 1.0 << false << true << false << false;
        QTest::newRow("done fades and hides the flag")
            << QByteArray("done: true; important: true") << 14.0 << 0.6 << false << false << false << false;
        QTest::newRow("selected has the outline")
            << QByteArray("selected: true") << 14.0 << 1.0 << true << false << false << false;
    }

    void look()
    {
        QFETCH(QByteArray, properties);
        QFETCH(qreal, trailing);
        QFETCH(qreal, opacity);
        QFETCH(bool, outline);
        QFETCH(bool, originButton);
        QFETCH(bool, linkButton);
        QFETCH(bool, flag);
        QmlHarness qml;
        QQuickItem* row = qml.create(
            "import QtQuick\nimport Velnor\nTaskRow { width: 500; taskId: 't'; title: 'A task'; " + properties + " }");
        QVERIFY2(row, qPrintable(QmlHarness::warnings().join(u'\n')));
        QCOMPARE(
            child(row, "rowStack")->property("anchors").value<QObject*>()->property("rightMargin").toReal(), trailing);
        // Faded as one layer that takes the shadows in: a layer at the row's bounds would cut them.
        QQuickItem* picture = child(row, "cardPicture");
        QCOMPARE(picture->opacity(), opacity);
        QCOMPARE(picture->property("layer").value<QObject*>()->property("enabled").toBool(), opacity < 1);
        QVERIFY(picture->width() > row->width() && picture->height() > row->height());
        QCOMPARE(child(row, "selectionOutline")->isVisible(), outline);
        QCOMPARE(child(row, "selectionGlow")->isVisible(), outline);
        QCOMPARE(child(row, "originButton")->isVisible(), originButton);
        QCOMPARE(child(row, "linkButton")->isVisible(), linkButton);
        QCOMPARE(child(row, "flag")->isVisible(), flag);
        QVERIFY2(QmlHarness::warnings().isEmpty(), qPrintable(QmlHarness::warnings().join(u'\n')));
    }

    // The pick mark swaps its symbol with the replace effect on a row that stays; a row reused for
    // another task shows the new mark at once instead of fading it in while the list scrolls.
    void pickMarkChange_data()
    {
        QTest::addColumn<bool>("reused");
        QTest::addColumn<bool>("fading");
        QTest::newRow("the row stays") << false << true;
        QTest::newRow("the row is reused") << true << false;
    }

    void pickMarkChange()
    {
        QFETCH(bool, reused);
        QFETCH(bool, fading);
        QmlHarness qml;
        QQuickItem* row
            = qml.create("import QtQuick\nimport Velnor\nTaskRow { width: 500; title: 'A'; picking: false }");
        QVERIFY2(row, qPrintable(QmlHarness::warnings().join(u'\n')));
        auto* mark = child(row, "pickMark")->property("item").value<QQuickItem*>();
        QVERIFY(mark);
        QCOMPARE(mark->property("name").toString(), u"circle"_s);

        row->setProperty("picking", true);
        if (reused)
            QVERIFY(QMetaObject::invokeMethod(row, "resetState"));
        QCOMPARE(mark->property("name").toString(), u"checkmark.circle.fill"_s);
        QCOMPARE(child(mark, "previousGlyph")->property("active").toBool(), fading);
        QVERIFY2(QmlHarness::warnings().isEmpty(), qPrintable(QmlHarness::warnings().join(u'\n')));
    }

    // Likewise the completion circle: its face springs over when the task on a row that stays is
    // completed or reopened, and shows the new state at once on a row reused for another task.
    void completionFaceChange_data()
    {
        QTest::addColumn<bool>("done");
        QTest::addColumn<RowChange>("change");
        QTest::newRow("completed, the row stays") << true << RowChange::Stays;
        QTest::newRow("reopened, the row stays") << false << RowChange::Stays;
        QTest::newRow("completed, the row is reused") << true << RowChange::Reused;
        QTest::newRow("reopened, the row is reused") << false << RowChange::Reused;
        // A large change keeps the row items and hands them other rows, without a reuse.
        QTest::newRow("completed, the row shows another task") << true << RowChange::AnotherTask;
        QTest::newRow("reopened, the row shows another task") << false << RowChange::AnotherTask;
    }

    void completionFaceChange()
    {
        QFETCH(bool, done);
        QFETCH(RowChange, change);
        const bool reused = change != RowChange::Stays;
        QmlHarness qml;
        QQuickItem* row = qml.create("import QtQuick\nimport Velnor\nTaskRow { width: 500; title: 'A'; done: "
            + QByteArray(done ? "false" : "true") + " }");
        QVERIFY2(row, qPrintable(QmlHarness::warnings().join(u'\n')));
        QQuickItem* completion = child(row, "completion");
        QQuickItem* doneFace = child(completion, "doneFace");
        QQuickItem* emptyFace = child(completion, "emptyFace");
        const qreal before = done ? 0 : 1;
        const qreal after = done ? 1 : 0;
        QCOMPARE(doneFace->opacity(), before);

        if (change == RowChange::AnotherTask) {
            // The task changes before its state: the order the view updates the roles in is not
            // fixed, and this one would start the spring after the row took its new task.
            row->setProperty("taskId", u"another"_s);
            row->setProperty("done", done);
            QCoreApplication::processEvents();
        } else {
            row->setProperty("done", done);
            if (reused)
                QVERIFY(QMetaObject::invokeMethod(row, "resetState"));
        }
        QCOMPARE(doneFace->opacity(), reused ? after : before);
        QCOMPARE(doneFace->scale(), reused ? 0.3 + 0.7 * after : 0.3 + 0.7 * before);
        QCOMPARE(emptyFace->isVisible(), reused ? !done : done);
        // The spring of a row that stays arrives, and a reused row's face stays put.
        QTRY_COMPARE_WITH_TIMEOUT(doneFace->opacity(), after, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(emptyFace->isVisible(), !done, 2000);
        QVERIFY2(QmlHarness::warnings().isEmpty(), qPrintable(QmlHarness::warnings().join(u'\n')));
    }

    void previewStaysText()
    {
        QmlHarness qml;
        QQuickItem* row = qml.create("import QtQuick\nimport Velnor\nTaskRow { width: 500; title: 'A'; "
                                     "preview: ({author: '&lt;b&gt;Ann', text: '&lt;img src=x&gt;'}) }");
        QVERIFY(row);
        QQuickItem* preview = child(row, "preview");
        QVERIFY(preview->isVisible());
        // Styled text shows the escaped markup as characters, so nothing is fetched or bolded.
        QCOMPARE(preview->property("text").toString().contains(u"<img"_s), false);
        QVERIFY(preview->property("text").toString().contains(u"&lt;img src=x&gt;"_s));
    }

    // A header's count is as wide for any digits of the same number, whatever the font's own
    // digits are: it does not jitter while it changes.
    void headerCountsKeepTheirWidth()
    {
        QmlHarness qml;
        QQuickItem* ones
            = qml.create("import QtQuick\nimport Velnor\nListSectionHeader { width: 300; title: 'Late'; count: 111 }");
        QQuickItem* eights
            = qml.create("import QtQuick\nimport Velnor\nListSectionHeader { width: 300; title: 'Late'; count: 888 }");
        QVERIFY2(ones && eights, qPrintable(QmlHarness::warnings().join(u'\n')));
        const qreal width = child(ones, "count")->width();
        QVERIFY(width > 0);
        QCOMPARE(child(eights, "count")->width(), width);
    }

    void clicksPickWithModifiers()
    {
        QmlHarness qml;
        qml.window().resize(600, 900);
        QQuickItem* pane = qml.create("import QtQuick\nimport Velnor\nSplitRootListPane { width: 600; height: 900; "
                                      "windowState: SplitRootState { store: Store } }");
        QVERIFY2(pane, qPrintable(QmlHarness::warnings().join(u'\n')));
        QVERIFY(qml.show());
        auto* state = pane->property("windowState").value<SplitRootState*>();
        QVERIFY(state);
        QTRY_VERIFY(pane->property("count").toInt() > 4);

        auto* model = qobject_cast<ShownListModel*>(pane->property("model").value<QObject*>());
        QVERIFY(model);
        const QStringList ids = model->orderedIds().mid(0, 3);
        QCOMPARE(ids.size(), 3);
        const auto click = [&](const QString& id, Qt::KeyboardModifiers modifiers) {
            QQuickItem* row = nullptr;
            QTRY_VERIFY((row = QmlHarness::findItem(pane, u"taskRow-"_s + id)));
            const QPointF title = child(row, "title")->mapToScene(QPointF(2, 2));
            QTest::mouseClick(&qml.window(), Qt::LeftButton, modifiers, title.toPoint());
        };

        click(ids[0], {});
        QCOMPARE(state->selection(), std::optional<QString>(ids[0]));
        click(ids[2], Qt::ShiftModifier);
        QCOMPARE(state->selection(), std::nullopt);
        QCOMPARE(state->picked(), (QSet<QString>{ids[0], ids[1], ids[2]}));
        // Picking shows pick marks in place of the completion circles.
        QTRY_VERIFY(child(QmlHarness::findItem(pane, u"taskRow-"_s + ids[1]), "pickMark")->isVisible());
        click(ids[1], Qt::ControlModifier);
        QCOMPARE(state->picked(), (QSet<QString>{ids[0], ids[2]}));
        click(ids[1], {});
        QVERIFY(state->picked().isEmpty());
        QCOMPARE(state->selection(), std::optional<QString>(ids[1]));
        QVERIFY2(QmlHarness::warnings().isEmpty(), qPrintable(QmlHarness::warnings().join(u'\n')));
    }
};

QTEST_MAIN(TaskRowTest)
#include "taskrowtest.moc"
