// test-labels: qml integration
#include "design/theme.h"
#include "import/importreminderscontroller.h"
#include "import/remindersfixtures.h"
#include "model/environment.h"
#include "store/storetesting.h"
#include "testlib/qmlharness.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives the import sheet as loaded QML and checks both what it shows and what its controller and
// the two stores hold afterwards. Each test gets a fresh source in memory, a signed-in store and a
// QML harness; the source is installed as the shared override before a sheet is created, because
// the sheet loads its lists from it. The sheet reaches its phase asynchronously, so tests wait for
// the phase or the rows before they look further. Rows are found by object name in the item tree,
// and most presses invoke the item's signal directly. Teardown starts with the QML, which still
// points at the store.
Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;
using namespace RemindersFixtures;
using namespace StoreTesting;

// The import sheet as QML over a task store in memory: what each phase shows, choosing and
// tagging lists, and an import with completion in the source.
class ImportRemindersViewTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};
    // One test object serves all the test functions, so these are pointers that init() fills and
    // cleanup() empties. That gives each function, and each data row, its own set.
    std::unique_ptr<Container> m_container;
    std::unique_ptr<Effects> m_effects;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<QmlHarness> m_qml;
    // Shared with the global override. The test keeps this handle to change access or the
    // reminders before a load and to read afterwards what was completed.
    std::shared_ptr<MemoryRemindersStore> m_source;

    // May return null when the QML does not load, so callers check the result and print the
    // harness warnings. Nothing here waits for the lists: the caller still has to wait for the
    // phase or the rows it needs.
    QQuickItem* createSheet()
    {
        QQuickItem* sheet
            = m_qml->create("import QtQuick\nimport Velnor\nImportRemindersView { width: 460; height: 560 }");
        if (sheet)
            controller(sheet)->setStore(m_store.get());
        return sheet;
    }

    // Reads the view's "controller" property and casts it, which gives null for an object of
    // another type. The sheet itself must not be null.
    static ImportRemindersController* controller(QQuickItem* sheet)
    {
        return qobject_cast<ImportRemindersController*>(sheet->property("controller").value<QObject*>());
    }

    // Searches the QObject children at any depth and returns null when no item has the name; a
    // test can therefore also use it to show that an element does not exist. Row delegates are not
    // reached from the sheet this way, but the items inside a row are reached from that row.
    static QQuickItem* item(QQuickItem* root, const QString& name) { return root->findChild<QQuickItem*>(name); }

    // Delegates of a Repeater are no QObject children of the view: walk the item tree.
    static void collect(QQuickItem* root, const QString& name, QList<QQuickItem*>& found)
    {
        // Depth first, and a match is searched further too, so nested items of one name are all
        // found. An empty name picks the items that have no object name, which is how
        // pressSegment() gathers its candidates.
        for (QQuickItem* child : root->childItems()) {
            if (child->objectName() == name)
                found.append(child);
            collect(child, name, found);
        }
    }

    static QList<QQuickItem*> rows(QQuickItem* sheet)
    {
        QList<QQuickItem*> found;
        collect(sheet, u"listRow"_s, found);
        // The order of the item tree need not be the order on screen. Sorting by the scene's y
        // makes index 0 the topmost row, and the tests address rows by that index.
        std::sort(found.begin(), found.end(),
            [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        return found;
    }

    // isVisible() is false as well when a parent is hidden. A missing item counts as not shown, so
    // a negated check passes both for a hidden element and for one that was never created.
    static bool shown(QQuickItem* item) { return item && item->isVisible(); }

    static void click(QQuickItem* target)
    {
        QVERIFY(target);
        // Emits the signal instead of sending a mouse event, so the item's position, visibility
        // and enabled state play no part. The call reports false when the item has no such signal.
        // A failed check returns from this helper only, not from the test function that called it.
        QVERIFY(QMetaObject::invokeMethod(target, "clicked"));
    }

    // Presses the segment with this text inside the row's picker.
    static void pressSegment(QQuickItem* row, const QString& text)
    {
        QQuickItem* picker = item(row, u"areaPicker"_s);
        QVERIFY(picker);
        QList<QQuickItem*> items;
        // The segments carry no object name, so all unnamed items under the picker are gathered
        // and sorted out by their properties below.
        collect(picker, QString(), items);
        for (QQuickItem* segment : std::as_const(items)) {
            // A segment is an item that has both a model value and a clicked() signal. Labels and
            // backgrounds inside the picker lack one or the other and are passed over.
            if (segment->property("modelData").isValid() && segment->metaObject()->indexOfSignal("clicked()") >= 0) {
                const QString option = segment->property("modelData").toString();
                // The model holds the stored values while callers pass the visible label:
                // "Personal" has to find the segment whose value is "perso". A label other than
                // these two ends in the failure below.
                if ((option == u"work"_s && text == u"Work"_s) || (option == u"perso"_s && text == u"Personal"_s)) {
                    QVERIFY(QMetaObject::invokeMethod(segment, "clicked"));
                    return;
                }
            }
        }
        QFAIL("no such segment");
    }

private Q_SLOTS:
    // Runs once, before the first test, and moves the QStandardPaths locations to test folders,
    // away from the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // The theme is one shared instance and loadsWithoutWarnings() may leave it dark, so each
        // test starts by setting it back to light.
        Theme::instance()->setAppearance(Theme::Appearance::Light);
        m_container = std::make_unique<Container>();
        // An address on this computer where no server is expected, so requests of the store fail
        // instead of reaching a real one.
        AppGroup::setServerURL(QUrl(u"http://127.0.0.1:1/"_s));
        m_effects = std::make_unique<Effects>();
        // The store takes its options from the effects object, so that object is made first and is
        // released after the store.
        m_store = std::make_unique<Store>(m_effects->options());
        // Without a user the store refuses new tasks, and an import would count nothing.
        m_store->setMe(userWithRole(u"owner"_s));
        m_source = std::make_shared<MemoryRemindersStore>();
        // The titles matter: "Work" and "Home" are guessed as work and personal, "Inbox" gets no
        // guess. With the tasks below the lists hold 2, 1 and 1 tasks, 4 in all.
        m_source->calendars = {{u"work"_s, u"Work"_s}, {u"home"_s, u"Home"_s}, {u"misc"_s, u"Inbox"_s}};
        m_source->add(u"work"_s, vtodo(u"w1"_s, u"Send the deck"_s), u"w1"_s);
        m_source->add(u"work"_s, vtodo(u"w2"_s, u"Book flights"_s), u"w2"_s);
        m_source->add(u"home"_s, vtodo(u"h1"_s, u"Fix the lamp"_s), u"h1"_s);
        m_source->add(u"misc"_s, vtodo(u"m1"_s, u"Stamps"_s), u"m1"_s);
        RemindersStore::setSharedOverride(m_source);
        m_qml = std::make_unique<QmlHarness>();
    }

    void cleanup()
    {
        // The sheet's controller was given a plain pointer to the store, so the QML has to go
        // while the store still exists. The override is cleared next, because it is global and
        // would carry this source into the next test.
        m_qml.reset();
        RemindersStore::setSharedOverride(nullptr);
        m_source.reset();
        m_store.reset();
        m_effects.reset();
        m_container.reset();
    }

    void loadsWithoutWarnings_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<QString>("phase");
        for (const auto appearance : {Theme::Appearance::Light, Theme::Appearance::Dark}) {
            for (const QString& phase : {u"denied"_s, u"empty"_s, u"ready"_s, u"done"_s}) {
                // Two appearances times four phases make eight rows, with names such as "light,
                // denied".
                QTest::addRow("%s, %s", appearance == Theme::Appearance::Light ? "light" : "dark", qPrintable(phase))
                    << appearance << phase;
            }
        }
    }

    void loadsWithoutWarnings()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(QString, phase);
        Theme::instance()->setAppearance(appearance);
        // The phase is brought about through the source: refused access gives the denied card, no
        // reminders the empty one. "ready" needs no change, and "done" is the ready sheet after a
        // press on the import button.
        m_source->access = phase != u"denied"_s;
        if (phase == u"empty"_s)
            m_source->reminders.clear();
        QQuickItem* sheet = createSheet();
        QVERIFY2(sheet, qPrintable(QmlHarness::warnings().join(u'\n')));
        QVERIFY(m_qml->show());
        // The rows end in different phases, so it is enough here that the sheet has stopped
        // asking.
        QTRY_VERIFY(controller(sheet)->phase() != ImportRemindersController::Phase::Asking);
        if (phase == u"done"_s)
            click(item(sheet, u"importButton"_s));
        // Lets bindings and animations started by the last change run, since their warnings would
        // otherwise come after the check.
        QTest::qWait(50);
        VERIFY_NO_QML_WARNINGS();
    }

    void deniedAndEmptyCards()
    {
        m_source->access = false;
        QQuickItem* sheet = createSheet();
        QVERIFY2(sheet, qPrintable(QmlHarness::warnings().join(u'\n')));
        QTRY_COMPARE(controller(sheet)->phase(), ImportRemindersController::Phase::Denied);
        QQuickItem* denied = item(sheet, u"deniedCard"_s);
        QTRY_VERIFY(shown(denied));
        QCOMPARE(item(denied, u"statusTitle"_s)->property("text").toString(), u"Velnor can’t find your task lists"_s);
        // Linux has no privacy pane: the card names what is missing, and there is no button to a
        // settings pane that does not exist.
        const QString message = item(denied, u"statusMessage"_s)->property("text").toString();
        QVERIFY2(message.contains(u"task lists"_s) && message.contains(u"CalDAV"_s), qPrintable(message));
        QVERIFY2(!message.contains(u"Privacy"_s), qPrintable(message));
        QVERIFY(!item(sheet, u"openSettingsButton"_s));
        QVERIFY(!shown(item(sheet, u"chooser"_s)));

        // A second sheet reads the same source, which now grants access but holds no reminders.
        // There is no phase for that: the controller is Ready, and the view shows the empty card
        // in place of the button and the toggle.
        m_source->access = true;
        m_source->reminders.clear();
        QQuickItem* empty = createSheet();
        QVERIFY(empty);
        QTRY_COMPARE(controller(empty)->phase(), ImportRemindersController::Phase::Ready);
        QTRY_VERIFY(shown(item(empty, u"emptyCard"_s)));
        QCOMPARE(item(item(empty, u"emptyCard"_s), u"statusMessage"_s)->property("text").toString(),
            u"Your task lists hold no open tasks."_s);
        QVERIFY(!shown(item(empty, u"importButton"_s)));
        QVERIFY(!shown(item(empty, u"completeToggle"_s)));
    }

    // Every list starts ticked with its guessed tag; the button counts the tasks of the ticked
    // lists. The row unticks at once, its circle ticks after its 0.56 s check.
    void choosingLists()
    {
        QQuickItem* sheet = createSheet();
        QVERIFY2(sheet, qPrintable(QmlHarness::warnings().join(u'\n')));
        QVERIFY(m_qml->show());
        ImportRemindersController* importer = controller(sheet);
        QTRY_COMPARE(importer->phase(), ImportRemindersController::Phase::Ready);
        // The phase and the rows are waited for separately, since the view creates its delegates
        // in its own time after the controller is ready.
        QTRY_COMPARE(rows(sheet).size(), 3);
        const QList<QQuickItem*> shownRows = rows(sheet);
        QCOMPARE(item(shownRows[0], u"listTitle"_s)->property("text").toString(), u"Work"_s);
        QCOMPARE(item(shownRows[0], u"listCount"_s)->property("text").toString(), u"2 tasks"_s);
        QCOMPARE(item(shownRows[1], u"listCount"_s)->property("text").toString(), u"1 task"_s);
        QCOMPARE(item(shownRows[0], u"areaPicker"_s)->property("selection").toString(), u"work"_s);
        QCOMPARE(item(shownRows[1], u"areaPicker"_s)->property("selection").toString(), u"perso"_s);
        // No tag is an undefined selection, which arrives here as an invalid QVariant, not as an
        // empty text.
        QVERIFY(!item(shownRows[2], u"areaPicker"_s)->property("selection").isValid());
        // "Personal" in full: each picker is as wide as its segments ask, and stays in its row.
        for (QQuickItem* row : shownRows) {
            QQuickItem* picker = item(row, u"areaPicker"_s);
            QVERIFY2(picker->width() >= picker->implicitWidth(),
                qPrintable(u"%1 < %2"_s.arg(picker->width()).arg(picker->implicitWidth())));
            // The picker's right edge, mapped into the row's coordinates, must not lie beyond the
            // row's width.
            QVERIFY(picker->mapToItem(row, QPointF(picker->width(), 0)).x() <= row->width());
        }
        QQuickItem* button = item(sheet, u"importButton"_s);
        QCOMPARE(button->property("text").toString(), u"Import 4 tasks"_s);

        // Unticking from the top takes 2, 1 and 1 from the total of 4, so the button reads 2
        // tasks, 1 task and 0 tasks in turn. At 0 it is disabled and dimmed.
        click(item(shownRows[0], u"tick"_s));
        QCOMPARE(button->property("text").toString(), u"Import 2 tasks"_s);
        QCOMPARE(item(shownRows[0], u"areaPicker"_s)->opacity(), 0.4);
        click(item(shownRows[1], u"tick"_s));
        QCOMPARE(button->property("text").toString(), u"Import 1 task"_s);
        click(item(shownRows[2], u"tick"_s));
        QCOMPARE(button->property("text").toString(), u"Import 0 tasks"_s);
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->opacity(), 0.4);

        QQuickItem* circle = item(shownRows[1], u"circle"_s);
        QVERIFY(circle);
        QVERIFY(QMetaObject::invokeMethod(circle, "tap"));
        // 300 ms lies inside the 0.56 s check, so the count must still be 0. The retrying
        // comparison after it then waits for the tick to arrive.
        QTest::qWait(300);
        QCOMPARE(importer->selectedCount(), 0);
        QTRY_COMPARE(importer->selectedCount(), 1);
        QVERIFY(button->isEnabled());
        // Once the check has settled, unticking through the circle is immediate.
        QTRY_VERIFY(!circle->property("checking").toBool());
        QVERIFY(QMetaObject::invokeMethod(circle, "tap"));
        QCOMPARE(importer->selectedCount(), 0);
        VERIFY_NO_QML_WARNINGS();
    }

    // Pressing a segment tags the list, pressing the chosen one again clears the tag; a dimmed
    // (unticked) row's picker works all the same.
    void taggingLists()
    {
        QQuickItem* sheet = createSheet();
        QVERIFY2(sheet, qPrintable(QmlHarness::warnings().join(u'\n')));
        QVERIFY(m_qml->show());
        ImportRemindersController* importer = controller(sheet);
        QTRY_COMPARE(rows(sheet).size(), 3);
        // The "Inbox" list, the one row that starts without a tag.
        QQuickItem* inbox = rows(sheet)[2];
        QQuickItem* picker = item(inbox, u"areaPicker"_s);

        pressSegment(inbox, u"Personal"_s);
        QCOMPARE(importer->lists()->areas().value(u"misc"_s), Area::Perso);
        QCOMPARE(picker->property("selection").toString(), u"perso"_s);
        pressSegment(inbox, u"Personal"_s);
        // Clearing removes the list's entry altogether, keyed by the list's id and not by its
        // title.
        QVERIFY(!importer->lists()->areas().contains(u"misc"_s));
        QVERIFY(!picker->property("selection").isValid());

        click(item(inbox, u"tick"_s));
        pressSegment(inbox, u"Work"_s);
        QCOMPARE(importer->lists()->areas().value(u"misc"_s), Area::Work);
        QCOMPARE(picker->property("selection").toString(), u"work"_s);
        VERIFY_NO_QML_WARNINGS();
    }

    // The import makes the tasks of the ticked lists with their tags, completes in the source only
    // what is in Velnor now, and reports the count; Done and Cancel close the sheet.
    void importingWithCompletion()
    {
        // Differs only in case from the source's "Send the deck". That reminder therefore makes no
        // second task, yet it counts as present in Velnor and may be completed.
        TaskItem deck;
        deck.id = u"t-deck"_s;
        deck.title = u"SEND THE DECK"_s;
        deck.status = TaskStatus::Open;
        m_store->setTasks({{deck.id, deck}});
        QQuickItem* sheet = createSheet();
        QVERIFY2(sheet, qPrintable(QmlHarness::warnings().join(u'\n')));
        QVERIFY(m_qml->show());
        ImportRemindersController* importer = controller(sheet);
        QTRY_COMPARE(rows(sheet).size(), 3);
        click(item(rows(sheet)[2], u"tick"_s));
        QQuickItem* toggle = item(sheet, u"completeToggle"_s);
        QVERIFY(toggle);
        // A real click through the window, so that hit testing is covered as well: 20 pixels in
        // from the toggle's right edge and halfway down, converted to scene coordinates.
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {},
            toggle->mapToScene(QPointF(toggle->width() - 20, toggle->height() / 2)).toPoint());
        QVERIFY(importer->completeInReminders());

        click(item(sheet, u"importButton"_s));
        // The tasks are made within the press itself, so the phase needs no waiting. Three
        // reminders are in ticked lists and one is already there, which leaves 2 imported.
        QCOMPARE(importer->phase(), ImportRemindersController::Phase::Done);
        QCOMPARE(importer->importedCount(), 2);
        QTRY_VERIFY(shown(item(sheet, u"doneCard"_s)));
        QCOMPARE(
            item(item(sheet, u"doneCard"_s), u"statusTitle"_s)->property("text").toString(), u"Imported 2 tasks"_s);
        // Completion follows the import asynchronously, hence the retry. "work/w1" is included
        // although it made no task; "misc/m1" is not, because its list was unticked.
        QTRY_COMPARE(m_source->completed, (QStringList{u"work/w1"_s, u"work/w2"_s, u"home/h1"_s}));
        QCOMPARE(m_source->commits, 1);
        QStringList tagged;
        // The existing deck task has no area and drops out here, which also shows that an import
        // does not tag a task that was there before. The result is sorted because the tasks come
        // in no fixed order.
        for (const TaskItem& task : m_store->tasks()) {
            if (task.area)
                tagged.append(task.title + u':' + JsonCodec::toQString(JsonCodec::enumName(*task.area)));
        }
        tagged.sort();
        QCOMPARE(tagged, (QStringList{u"Book flights:work"_s, u"Fix the lamp:perso"_s}));

        // The signal is declared in QML and has no C++ member to point at, so the spy takes it by
        // its text signature.
        QSignalSpy dismissed(sheet, SIGNAL(dismissRequested()));
        click(item(sheet, u"doneButton"_s));
        click(item(sheet, u"cancelButton"_s));
        QCOMPARE(dismissed.size(), 2);
        VERIFY_NO_QML_WARNINGS();
    }

    void everythingPresentIsUpToDate()
    {
        QHash<QString, TaskItem> tasks;
        for (const QString& title : {u"Send the deck"_s, u"Book flights"_s, u"Fix the lamp"_s, u"Stamps"_s}) {
            TaskItem task;
            // The title doubles as the id; the four titles differ, so no entry replaces another.
            task.id = title;
            task.title = title;
            task.status = TaskStatus::Open;
            tasks.insert(task.id, task);
        }
        m_store->setTasks(tasks);
        QQuickItem* sheet = createSheet();
        QVERIFY2(sheet, qPrintable(QmlHarness::warnings().join(u'\n')));
        ImportRemindersController* importer = controller(sheet);
        QTRY_COMPARE(importer->phase(), ImportRemindersController::Phase::Ready);
        // Works on the controller directly, so the window need not be shown.
        importer->setCompleteInReminders(true);
        importer->runImport();
        QCOMPARE(importer->doneTitle(), u"Already up to date"_s);
        QCOMPARE(importer->doneMessage(), u"Everything open in your task lists is already in Velnor."_s);
        QCOMPARE(m_store->tasks().size(), 4);
        // They are in Velnor as open tasks, so the source may let them go.
        QTRY_COMPARE(m_source->completed.size(), 4);
    }
};

// Sets up a GUI application, which the QML window needs. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ImportRemindersViewTest)
#include "importremindersviewtest.moc"
