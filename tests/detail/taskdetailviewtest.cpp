// test-labels: qml integration
#include "design/theme.h"
#include "detail/taskdetailcontroller.h"
#include "detailfixtures.h"
#include "model/environment.h"
#include "platform/urlopener.h"
#include "testlib/qmlharness.h"

#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;
using namespace DetailFixtures;

// The task detail page as QML: it loads for an owner's and an assistant's task, Escape saves
// and closes it unless a sheet is open, and Ctrl+Return completes the task unless the quick-add
// bar is being typed in.
class TaskDetailViewTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};
    StoreTesting::Container m_container;
    std::unique_ptr<QmlHarness> m_qml;
    QList<QUrl> m_opened;

    static Store* store() { return Store::shared(); }

    static void signInAs(const QString& role)
    {
        Me me = StoreTesting::userWithRole(role, u"u-1"_s);
        if (role != u"owner"_s)
            me.id = u"u-2"_s;
        store()->setMe(me);
    }

    static void resetTasks()
    {
        store()->setTasks(
            {{u"t-1"_s, makeTask(R"({"notes": "Agenda on https:\/\/docs.example.com\/budget", "area": "work",
                                   "remindAt": "2025-03-14T16:00:00.000Z", "dueDate": "2025-03-13", "important": true,
                                   "assigneeId": "u-2", "delegationStatus": "blocked",
                                   "link": {"url": "https:\/\/example.com\/a", "title": "Quarterly numbers",
                                       "siteName": "Example", "summary": "The figures", "kind": "article"}})")},
                {u"t-2"_s, makeTask(R"({"id": "t-2", "title": "Second"})")}});
    }

    QQuickItem* createPage(const QByteArray& taskId = "t-1")
    {
        m_qml->window().resize(420, 900);
        QQuickItem* item = m_qml->create(
            "import QtQuick\nimport Velnor\nTaskDetailView { width: 420; height: 900; taskId: \"" + taskId + "\" }");
        if (!item)
            return nullptr;
        if (!m_qml->show())
            qWarning("the window was not shown");
        return item;
    }

    static TaskDetailController* controllerOf(QQuickItem* page)
    {
        return page->property("controller").value<TaskDetailController*>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        UrlOpener::shared()->setLauncher([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
        store()->setMembers({{u"u-1"_s, memberNamed(u"u-1"_s, u"Ada Moreau"_s, u"owner"_s)},
            {u"u-2"_s, memberNamed(u"u-2"_s, u"Bea Lund"_s)}});
        store()->setPhase(Store::Phase::Ready);
    }

    void cleanupTestCase() { UrlOpener::shared()->setLauncher(nullptr); }

    void init()
    {
        signInAs(u"owner"_s);
        resetTasks();
        m_qml = std::make_unique<QmlHarness>();
    }

    void cleanup()
    {
        m_qml.reset();
        m_opened.clear();
        Theme::instance()->setAppearance(Theme::Appearance::Light);
    }

    void loadsWithoutWarnings_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<Theme::Appearance>("appearance");
        for (const auto appearance : {Theme::Appearance::Light, Theme::Appearance::Dark}) {
            const char* name = appearance == Theme::Appearance::Light ? "light" : "dark";
            QTest::addRow("owner, %s", name) << u"owner"_s << u"t-1"_s << appearance;
            QTest::addRow("assistant, %s", name) << u"assistant"_s << u"t-1"_s << appearance;
            QTest::addRow("deleted, %s", name) << u"owner"_s << u"t-9"_s << appearance;
        }
    }

    void loadsWithoutWarnings()
    {
        QFETCH(QString, role);
        QFETCH(QString, taskId);
        QFETCH(Theme::Appearance, appearance);
        signInAs(role);
        Theme::instance()->setAppearance(appearance);
        QQuickItem* page = createPage(taskId.toUtf8());
        QVERIFY2(page, qPrintable(QmlHarness::warnings().join(u'\n')));
        QTest::qWait(30);
        QCOMPARE(QmlHarness::findItem(page, u"taskDeleted"_s)->isVisible(), taskId == u"t-9"_s);
        VERIFY_NO_QML_WARNINGS();
    }

    // The owner sees all five buttons of the bar, an assistant the hand-off and Complete.
    void actionBarByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("ownersButtons");
        QTest::newRow("owner") << u"owner"_s << true;
        QTest::newRow("assistant") << u"assistant"_s << false;
    }

    void actionBarByRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, ownersButtons);
        signInAs(role);
        QQuickItem* page = createPage();
        QVERIFY2(page, qPrintable(QmlHarness::warnings().join(u'\n')));
        for (const QString& name : {u"deleteButton"_s, u"flagButton"_s, u"todayButton"_s})
            QCOMPARE(QmlHarness::findItem(page, name)->isVisible(), ownersButtons);
        for (const QString& name : {u"assistantButton"_s, u"completeButton"_s})
            QVERIFY(QmlHarness::findItem(page, name)->isVisible());
        QCOMPARE(QmlHarness::findItem(page, u"titleField"_s)->isEnabled(), ownersButtons);
        VERIFY_NO_QML_WARNINGS();
    }

    // Escape saves the edited title, then asks to close; with a sheet open over the page it
    // leaves the page alone.
    void escapeSavesAndCloses()
    {
        QQuickItem* page = createPage();
        QVERIFY2(page, qPrintable(QmlHarness::warnings().join(u'\n')));
        QSignalSpy close(page, SIGNAL(closeRequested()));
        controllerOf(page)->setTitle(u"Budget review, final"_s);
        QTest::keyClick(&m_qml->window(), Qt::Key_Escape);
        QCOMPARE(close.size(), 1);
        QCOMPARE(store()->tasks().value(u"t-1"_s).title, u"Budget review, final"_s);

        QQuickItem* sheet = m_qml->create(
            "import QtQuick\nimport QtQuick.Controls\nItem { Popup { objectName: \"sheet\"; modal: true; focus: true;"
            " width: 100; height: 100; closePolicy: Popup.NoAutoClose } }");
        QVERIFY(sheet);
        auto* popup = sheet->findChild<QObject*>(u"sheet"_s);
        QVERIFY(popup && QMetaObject::invokeMethod(popup, "open"));
        QTRY_VERIFY(popup->property("opened").toBool());
        controllerOf(page)->setTitle(u"While the sheet is open"_s);
        QTest::keyClick(&m_qml->window(), Qt::Key_Escape);
        QCOMPARE(close.size(), 1);
        QCOMPARE(store()->tasks().value(u"t-1"_s).title, u"Budget review, final"_s);
        VERIFY_NO_QML_WARNINGS();
    }

    // Ctrl+Return completes the shown task and closes the page, but not while the quick-add
    // bar is focused: there it is the bar's.
    void ctrlReturn()
    {
        QQuickItem* root
            = m_qml->create("import QtQuick\nimport Velnor\nItem { width: 420; height: 980\n"
                            "  QuickAddBar { id: bar; objectName: \"bar\"; width: 420; height: 60 }\n"
                            "  TaskDetailView { objectName: \"page\"; y: 70; width: 420; height: 900; taskId: \"t-2\";"
                            "    completeShortcutEnabled: !bar.controller.focused } }");
        QVERIFY(root);
        m_qml->window().resize(420, 980);
        QVERIFY(m_qml->show());
        QQuickItem* page = QmlHarness::findItem(root, u"page"_s);
        QQuickItem* field = QmlHarness::findItem(root, u"quickAddField"_s);
        QVERIFY(page && field);
        QSignalSpy close(page, SIGNAL(closeRequested()));

        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(&m_qml->window(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(store()->tasks().value(u"t-2"_s).status, TaskStatus::Open);
        QCOMPARE(close.size(), 0);

        field->setFocus(false);
        page->forceActiveFocus();
        QTRY_VERIFY(!field->hasActiveFocus());
        QTest::keyClick(&m_qml->window(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(store()->tasks().value(u"t-2"_s).status, TaskStatus::Done);
        QCOMPARE(close.size(), 1);
        VERIFY_NO_QML_WARNINGS();
    }

    // A link typed into the notes shows its button at once; a click opens it through the opener.
    void noteLinkOpens()
    {
        QQuickItem* page = createPage();
        QVERIFY2(page, qPrintable(QmlHarness::warnings().join(u'\n')));
        QQuickItem* link = nullptr;
        QTRY_VERIFY(link = QmlHarness::findItem(page, u"noteLink"_s));
        QVERIFY(QMetaObject::invokeMethod(link, "clicked"));
        QCOMPARE(m_opened, QList<QUrl>{QUrl(u"https://docs.example.com/budget"_s)});
        VERIFY_NO_QML_WARNINGS();
    }
};

QTEST_MAIN(TaskDetailViewTest)
#include "taskdetailviewtest.moc"
