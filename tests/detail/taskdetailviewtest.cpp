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

    // Types the text key by key into the window's focused item.
    static void typeText(QWindow* window, const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};
    StoreTesting::Container m_container;
    std::unique_ptr<QmlHarness> m_qml;
    QList<QUrl> m_opened;
    // Past the times of the mouse events the test has sent.
    quint64 m_wheelTime = 1'000'000'000;

    static Store* store() { return Store::shared(); }

    static void signInAs(const QString& role)
    {
        Me me = StoreTesting::userWithRole(role, u"u-1"_s);
        if (role != u"owner"_s)
            me.id = u"u-2"_s;
        store()->setMe(me);
    }

    // "t-1" with `changes` merged in, and "t-2".
    static void resetTasks(const QByteArray& changes = "{}")
    {
        Json first = Json::parse(R"({"notes": "Agenda on https:\/\/docs.example.com\/budget", "area": "work",
                                   "remindAt": "2025-03-14T16:00:00.000Z", "dueDate": "2025-03-13", "important": true,
                                   "assigneeId": "u-2", "delegationStatus": "blocked",
                                   "link": {"url": "https:\/\/example.com\/a", "title": "Quarterly numbers",
                                       "siteName": "Example", "summary": "The figures", "kind": "article"}})");
        first.merge_patch(Json::parse(changes.toStdString()));
        store()->setTasks({{u"t-1"_s, makeTask(QByteArray::fromStdString(first.dump()))},
            {u"t-2"_s, makeTask(R"({"id": "t-2", "title": "Second"})")}});
    }

    QQuickItem* createPage(const QByteArray& taskId = "t-1", int width = 420, int height = 900)
    {
        m_qml->window().resize(width, height);
        QQuickItem* item = m_qml->create("import QtQuick\nimport Velnor\nTaskDetailView { width: "
            + QByteArray::number(width) + "; height: " + QByteArray::number(height) + "; taskId: \"" + taskId + "\" }");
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

    static QList<QQuickItem*> named(QQuickItem* root, const QString& name)
    {
        QList<QQuickItem*> found;
        for (QQuickItem* item : drawnItems(root))
            if (item->objectName() == name)
                found.append(item);
        return found;
    }

    static QRectF rectIn(QQuickItem* item, QQuickItem* in)
    {
        return item->mapRectToItem(in, QRectF(0, 0, item->width(), item->height()));
    }

    static QPoint centre(QQuickItem* item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // One notch of a mouse wheel turned toward the user (the content moves up).
    void wheelDown(QQuickItem* over)
    {
        const QPointF at = over->mapToScene(QPointF(over->width() / 2, over->height() / 2));
        QWheelEvent event(at, m_qml->window().mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        // A flickable reads the speed of the wheel from the times of its events.
        m_wheelTime += 200;
        event.setTimestamp(m_wheelTime);
        QGuiApplication::sendEvent(&m_qml->window(), &event);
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

    // The quick-date chips scroll sideways inside the card's padding; the wheel turned over the
    // strip moves it until its last chip shows, then goes on to the page; that chip then takes a
    // click.
    void quickDateChipsReachableByMouse_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("strip");
        for (const int width : {390, 480}) {
            QTest::addRow("reminder, %d", width) << width << u"reminderChips"_s;
            QTest::addRow("deadline, %d", width) << width << u"deadlineChips"_s;
        }
    }

    void quickDateChipsReachableByMouse()
    {
        QFETCH(int, width);
        QFETCH(QString, strip);
        QQuickItem* page = createPage("t-1", width, 600);
        QVERIFY2(page, qPrintable(QmlHarness::warnings().join(u'\n')));
        QQuickItem* chips = QmlHarness::findItem(page, strip);
        QVERIFY(chips && chips->isVisible());
        QQuickItem* card = chips->parentItem();
        // The scroller that shows the chips.
        QQuickItem* viewport = nullptr;
        for (QQuickItem* item : QList<QQuickItem*>{chips} + drawnItems(chips))
            if (!viewport && item->inherits("QQuickFlickable"))
                viewport = item;
        QVERIFY(viewport);
        QVERIFY(viewport->clip());
        // The strip keeps to the rows' text column: a scrolled chip never runs under the icons.
        const QRectF shown = rectIn(viewport, card);
        QVERIFY2(shown.left() == 56 && shown.right() <= card->width() - 14,
            qPrintable(
                u"the strip spans %1 to %2 of a %3 card"_s.arg(shown.left()).arg(shown.right()).arg(card->width())));
        const QList<QQuickItem*> buttons = named(chips, u"quickDateChip"_s);
        QCOMPARE(buttons.size(), 4);
        QCOMPARE(rectIn(buttons.first(), card).left(), 56.0);
        QQuickItem* last = buttons.last();
        // The reminder's chips are wider than the card at both widths, the deadline's at 390.
        if (strip == u"reminderChips"_s || width == 390)
            QVERIFY(rectIn(last, viewport).right() > viewport->width());

        // The page scrolled to show the strip.
        QQuickItem* scroller = QmlHarness::findItem(page, u"detailScroller"_s);
        auto* content = scroller->property("contentItem").value<QQuickItem*>();
        scroller->setProperty("contentY", std::max(0.0, chips->mapToItem(content, QPointF(0, 0)).y() - 100));
        const qreal pageY = scroller->property("contentY").toReal();
        for (int notch = 0; notch < 20 && rectIn(last, viewport).right() > viewport->width(); ++notch)
            wheelDown(viewport);
        QVERIFY(rectIn(last, viewport).right() <= viewport->width());
        QVERIFY(rectIn(last, viewport).left() >= 0);
        QCOMPARE(scroller->property("contentY").toReal(), pageY);

        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre(last));
        // "Next Monday (9 AM)" for the reminder, "Next Monday" for the deadline: the 17th.
        const TaskItem task = store()->tasks().value(u"t-1"_s);
        if (strip == u"reminderChips"_s)
            QCOMPARE(QDateTime::fromString(*task.remindAt, Qt::ISODateWithMs),
                QDateTime(QDate(2025, 3, 17), QTime(9, 0), QTimeZone("Europe/Paris")));
        else
            QCOMPARE(*task.dueDate, u"2025-03-17"_s);

        // At its end the strip lets the wheel scroll the page.
        wheelDown(viewport);
        QTRY_VERIFY(scroller->property("contentY").toReal() > pageY);
        VERIFY_NO_QML_WARNINGS();
    }

    // The progress picker shows every status whole at the inspector's widths: none shrunk, none cut.
    void progressLabelsWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrowest") << 340;
        QTest::newRow("default") << 390;
        QTest::newRow("widest") << 480;
    }

    void progressLabelsWhole()
    {
        QFETCH(int, width);
        QQuickItem* page = createPage("t-1", width, 900);
        QVERIFY2(page, qPrintable(QmlHarness::warnings().join(u'\n')));
        QQuickItem* control = QmlHarness::findItem(page, u"progressControl"_s);
        QVERIFY(control && control->isVisible());
        QList<QQuickItem*> labels;
        for (QQuickItem* item : drawnItems(control))
            if (item->inherits("QQuickText") && item->isVisible())
                labels.append(item);
        QCOMPARE(labels.size(), 4);
        for (QQuickItem* label : labels)
            QVERIFY2(label->width() >= label->implicitWidth(),
                qPrintable(u"\"%1\" is %2 wide of %3"_s.arg(label->property("text").toString())
                               .arg(label->width())
                               .arg(label->implicitWidth())));
        VERIFY_NO_QML_WARNINGS();
    }

    // Tab in the title goes on to the notes and types nothing; Shift+Tab comes back.
    void tabLeavesTheTitle()
    {
        QQuickItem* page = createPage();
        QVERIFY2(page, qPrintable(QmlHarness::warnings().join(u'\n')));
        QQuickItem* title = QmlHarness::findItem(page, u"titleField"_s);
        QQuickItem* notes = QmlHarness::findItem(page, u"notesField"_s);
        QVERIFY(title && notes);
        title->forceActiveFocus();
        QTRY_VERIFY(title->hasActiveFocus());
        QTest::keyClick(&m_qml->window(), Qt::Key_Tab);
        QVERIFY(notes->hasActiveFocus());
        QCOMPARE(controllerOf(page)->title(), u"Budget review"_s);
        QTest::keyClick(&m_qml->window(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(title->hasActiveFocus());
        QCOMPARE(controllerOf(page)->notes(), u"Agenda on https://docs.example.com/budget"_s);
        VERIFY_NO_QML_WARNINGS();
    }

    // Lines typed into a field at the foot of the page keep the caret inside the page's view
    // (above the action bar) and inside the field's own scroller once it scrolls; typing after
    // the page was scrolled away from the field brings the caret back.
    void caretStaysInView_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolledAway");
        QTest::newRow("comment") << u"composerField"_s << 529 << false;
        QTest::newRow("notes") << u"notesField"_s << 300 << false;
        QTest::newRow("notes, the page scrolled away") << u"notesField"_s << 529 << true;
    }

    void caretStaysInView()
    {
        QFETCH(QString, field);
        QFETCH(int, height);
        QFETCH(bool, scrolledAway);
        QQuickItem* page = createPage("t-1", 390, height);
        QVERIFY2(page, qPrintable(QmlHarness::warnings().join(u'\n')));
        QQuickItem* scroller = QmlHarness::findItem(page, u"detailScroller"_s);
        QQuickItem* editor = QmlHarness::findItem(page, field);
        QVERIFY(scroller && editor);
        auto* content = scroller->property("contentItem").value<QQuickItem*>();
        QVERIFY(content);
        // The page scrolled so that the field's first line is the last one shown.
        const qreal top = editor->mapToItem(content, QPointF(0, 0)).y();
        scroller->setProperty("contentY", std::max(0.0, top + 30 - scroller->height()));
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, editor->mapToScene(QPointF(4, 10)).toPoint());
        QTRY_VERIFY(editor->hasActiveFocus());
        QTest::keyClick(&m_qml->window(), Qt::Key_End, Qt::ControlModifier);
        if (scrolledAway) {
            scroller->setProperty("contentY", scroller->property("contentHeight").toReal() - scroller->height());
            QVERIFY(editor->mapToItem(scroller, QPointF(0, editor->height())).y() < 0);
        }

        for (int line = 1; line <= 10; ++line) {
            // Longer than a line of the field: every round wraps onto a new line.
            typeText(&m_qml->window(), u"line %1 of a text that wraps onto the next one, "_s.arg(line));
            // Every scroller from the field up to the page's shows the caret.
            const auto caretShown = [&] {
                const QRectF caret = editor->property("cursorRectangle").toRectF();
                for (QQuickItem* up = editor->parentItem(); up; up = up->parentItem()) {
                    if (!up->inherits("QQuickFlickable"))
                        continue;
                    const QRectF inView = editor->mapRectToItem(up, caret);
                    // A scroller's position may be rounded to whole pixels.
                    if (inView.top() < -1 || inView.bottom() > up->height() + 1)
                        return false;
                    if (up == scroller)
                        break;
                }
                return true;
            };
            QTRY_VERIFY2(caretShown(), qPrintable(u"after line %1"_s.arg(line)));
        }
        VERIFY_NO_QML_WARNINGS();
    }

    // A date picker opening below the fold, under the action bar, is scrolled into view whole;
    // one already in view leaves the page where it is.
    void datePickerScrolledIntoView_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<int>("height");
        QTest::newRow("reminder") << u"reminderPicker"_s << 529;
        QTest::newRow("deadline") << u"deadlinePicker"_s << 529;
        QTest::newRow("end of repeat") << u"repeatEndPicker"_s << 529;
        QTest::newRow("deadline, in view in a tall window") << u"deadlinePicker"_s << 2000;
    }

    void datePickerScrolledIntoView()
    {
        QFETCH(QString, picker);
        QFETCH(int, height);
        resetTasks(R"({"repeat": {"freq": "weekly", "interval": 1, "until": "2025-06-30"}})");
        QQuickItem* page = createPage("t-1", 390, height);
        QVERIFY2(page, qPrintable(QmlHarness::warnings().join(u'\n')));
        QQuickItem* scroller = QmlHarness::findItem(page, u"detailScroller"_s);
        QQuickItem* shown = QmlHarness::findItem(page, picker);
        QVERIFY(scroller && shown);
        QVERIFY(!shown->isVisible());
        QCOMPARE(scroller->property("contentY").toReal(), 0.0);

        if (picker == u"reminderPicker"_s)
            controllerOf(page)->setEditingReminder(true);
        else if (picker == u"deadlinePicker"_s)
            controllerOf(page)->setEditingDeadline(true);
        else
            QVERIFY(
                shown->parentItem()->property("controller").value<QObject*>()->setProperty("editingRepeatEnd", true));

        const auto inView = [&] {
            const QRectF rect = shown->mapRectToItem(scroller, QRectF(0, 0, shown->width(), shown->height()));
            return shown->isVisible() && shown->height() > 100 && rect.top() >= -1
                && rect.bottom() <= scroller->height() + 1;
        };
        QTRY_VERIFY2(inView(),
            qPrintable(
                u"the picker lies at %1 to %2 of a %3-point view"_s.arg(shown->mapToItem(scroller, QPointF()).y())
                    .arg(shown->mapToItem(scroller, QPointF(0, shown->height())).y())
                    .arg(scroller->height())));
        if (height == 2000)
            QCOMPARE(scroller->property("contentY").toReal(), 0.0);
        else
            QVERIFY(scroller->property("contentY").toReal() > 0);
        VERIFY_NO_QML_WARNINGS();
    }

    // The delegate menu marks the assignee, or "Nobody" when there is none, as the repeat menu
    // marks its rule.
    void delegateMenuMarksTheAssignee()
    {
        store()->setMembers({{u"u-1"_s, memberNamed(u"u-1"_s, u"Ada Moreau"_s, u"owner"_s)},
            {u"u-2"_s, memberNamed(u"u-2"_s, u"Bea Lund"_s)}, {u"u-3"_s, memberNamed(u"u-3"_s, u"Cem Ayd"_s)}});
        QQuickItem* page = createPage("t-1", 390, 1400);
        QVERIFY2(page, qPrintable(QmlHarness::warnings().join(u'\n')));
        QQuickItem* row = nullptr;
        QTRY_VERIFY(row = QmlHarness::findItem(page, u"delegationRow"_s));
        auto* menu = row->findChild<QObject*>(u"delegationMenu"_s);
        QVERIFY(menu);
        const auto marks = [&] {
            QStringList marked;
            for (const QString& name : {u"delegate-nobody"_s, u"delegate-u-2"_s, u"delegate-u-3"_s}) {
                auto* item = menu->findChild<QObject*>(name);
                if (!item)
                    return QStringList{u"no "_s + name};
                if (item->property("marked").toBool())
                    marked.append(name);
            }
            return marked;
        };
        QMetaObject::invokeMethod(row, "clicked");
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(marks(), QStringList{u"delegate-u-2"_s});
        controllerOf(page)->delegateTo(u"u-3"_s);
        QCOMPARE(marks(), QStringList{u"delegate-u-3"_s});
        controllerOf(page)->delegateTo(QVariant());
        QCOMPARE(marks(), QStringList{u"delegate-nobody"_s});
        store()->setMembers({{u"u-1"_s, memberNamed(u"u-1"_s, u"Ada Moreau"_s, u"owner"_s)},
            {u"u-2"_s, memberNamed(u"u-2"_s, u"Bea Lund"_s)}});
        VERIFY_NO_QML_WARNINGS();
    }

    // A task deleted while shown leaves "Task deleted" with its close button, and Escape closes too.
    void deletedTaskCanBeClosed()
    {
        QQuickItem* page = createPage();
        QVERIFY2(page, qPrintable(QmlHarness::warnings().join(u'\n')));
        QSignalSpy close(page, SIGNAL(closeRequested()));
        store()->deleteTask(u"t-1"_s);
        QTRY_VERIFY(QmlHarness::findItem(page, u"taskDeleted"_s)->isVisible());
        QQuickItem* button = QmlHarness::findItem(page, u"deletedClose"_s);
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre(button));
        QCOMPARE(close.size(), 1);
        QTest::keyClick(&m_qml->window(), Qt::Key_Escape);
        QCOMPARE(close.size(), 2);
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
