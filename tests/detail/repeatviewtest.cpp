// test-labels: qml integration
#include "design/theme.h"
#include "detail/repeateditorcontroller.h"
#include "detail/repeatrowscontroller.h"
#include "detailfixtures.h"
#include "model/environment.h"
#include "model/recordsupport.h"
#include "testlib/qmlharness.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives the repeat controls and the detail components around them as live QML in a window,
// sending real mouse and key events and reading back item properties and controller state. One
// store is filled once, with a task that repeats and one that does not, while a new harness with
// its window is made for each test row and dropped after it. A test builds its item through
// `create`, acts on the item or its controller, waits where a popup or a layout settles later, and
// ends by requiring that QML logged no warnings. Clock, time zone and locale are pinned, so day
// names and dates do not depend on the machine.
Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;
using namespace DetailFixtures;

// The repeat menu, the repeat rows and the custom repeat sheet as QML.
class RepeatViewTest : public QObject
{
    Q_OBJECT

    // Friday 14 March 2025, 10:30 in Paris, with weeks that start on Monday.
    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"),
        QLocale(QLocale::English, QLocale::UnitedKingdom)};
    StoreTesting::Container m_container;
    // Null between rows. Members are destroyed in reverse order, so a harness still alive at the
    // end goes before the container and the pin.
    std::unique_ptr<QmlHarness> m_qml;

    // Puts both imports in front of the snippet, so callers pass just the component. The result is
    // null when the item cannot be built and also when the window does not show, so one check by
    // the caller covers both.
    QQuickItem* create(const QByteArray& source)
    {
        QQuickItem* item = m_qml->create("import QtQuick\nimport Velnor\n" + source);
        return item && m_qml->show() ? item : nullptr;
    }

    // Clicks the centre of the item, converted to scene coordinates because the event goes to the
    // window. A 200 by 40 item at the scene's origin is hit at (100, 20). The position is read
    // once, so the item must already be laid out.
    static void click(QQuickWindow& window, QQuickItem* item)
    {
        QTest::mouseClick(
            &window, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
    }

    // Looks a row up by object name under the popup that the `menu` property holds. Gives null
    // both without a popup and without such a row, so callers check the result before they use it.
    static QQuickItem* menuItem(QQuickItem* menu, const QString& name)
    {
        auto* popup = menu->property("menu").value<QObject*>();
        return popup ? popup->findChild<QQuickItem*>(name) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before the store is first reached, so standard paths looked up from here on lead
        // to test directories.
        QStandardPaths::setTestModeEnabled(true);
        Store* store = Store::shared();
        store->setMe(StoreTesting::userWithRole(u"owner"_s));
        // The rule of t-1 means the last weekday of each month, which no preset expresses. Its
        // reminder falls on 10 May in Paris (07:00 UTC is 09:00 there), the day the calendar test
        // expects as the earliest end.
        store->setTasks(
            {{u"t-1"_s,
                 makeTask(
                     R"({"remindAt": "2025-05-10T07:00:00.000Z", "repeat": {"freq": "monthly", "interval": 1, "setPos": {"ordinal": -1, "day": "weekday"}, "until": "2025-06-30"}})")},
                {u"t-2"_s, makeTask(R"({"id": "t-2"})")}});
    }

    // Qt Test calls this before every data row, so no item or window carries over from the row
    // before.
    void init() { m_qml = std::make_unique<QmlHarness>(); }
    void cleanup() { m_qml.reset(); }

    // Crosses the 11 components with both appearances, which gives 22 rows.
    void loadsWithoutWarnings_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<Theme::Appearance>("appearance");
        // The first entry switches the end-day editing on once loaded, so the calendar inside the
        // rows is covered as well as their closed form.
        const QList<QPair<const char*, QByteArray>> components{
            {"repeat rows with a rule",
                "RepeatRows { width: 390; taskId: \"t-1\"; Component.onCompleted: controller.editingRepeatEnd = true "
                "}"},
            {"repeat rows without a rule", "RepeatRows { width: 390; taskId: \"t-2\" }"},
            {"repeat menu", "RepeatMenu { width: 200; height: 40 }"},
            {"custom repeat sheet", "RepeatEditor { width: 420; height: 560 }"},
            {"date picker",
                "GraphicalDatePicker { width: 320; selectedDay: \"2025-06-30\"; minimumDay: \"2025-06-10\" }"},
            {"detail row",
                "DetailRow { width: 300; symbol: \"repeat\"; title: \"Repeat\"; value: Text { text: \"Never\" } }"},
            {"date row", "DetailDateRow { width: 300; symbol: \"calendar\"; title: \"End Repeat\"; value: \"Today\" }"},
            {"assistant mark", "ClaudeMark { size: 38 }"},
            {"badge", "Avatar { name: \"Élodie\"; mine: true }"},
            {"summary bubble",
                "SummaryBubble { width: 300; title: \"Summary\"; symbol: \"sparkles\"; summary: \"Text\" }"},
            {"mention strip", "MentionSuggestions { width: 300; text: \"@\" }"},
        };
        for (const auto appearance : {Theme::Appearance::Light, Theme::Appearance::Dark}) {
            for (const auto& [name, source] : components)
                QTest::addRow("%s, %s", name, appearance == Theme::Appearance::Light ? "light" : "dark")
                    << source << appearance;
        }
    }

    void loadsWithoutWarnings()
    {
        QFETCH(QByteArray, source);
        QFETCH(Theme::Appearance, appearance);
        // Set before the item is built, so its bindings are first evaluated in the appearance
        // under test.
        Theme::instance()->setAppearance(appearance);
        QVERIFY2(create(source), qPrintable(QmlHarness::warnings().join(u'\n')));
        // Lets the event loop run for a moment: layout and other deferred work can log warnings
        // after creation, and these must arrive before the check.
        QTest::qWait(30);
        // The theme is one shared instance, so the next tests would inherit the dark appearance.
        // The item is still alive here, so a warning caused by the switch back counts too.
        Theme::instance()->setAppearance(Theme::Appearance::Light);
        VERIFY_NO_QML_WARNINGS();
    }

    // The custom rule has a row of its own that stays marked when picked, and hands on nothing;
    // a preset hands on its rule with the end day; "Custom…" asks for the sheet.
    void menuMarksAndPicks()
    {
        // Tall enough for the whole menu below its face.
        m_qml->window().resize(640, 900);
        QQuickItem* menu = create("RepeatMenu { width: 200; height: 40; rule: Store.tasks[\"t-1\"].repeat }");
        QVERIFY(menu);
        // The signals are declared in QML and have no C++ member to point to, hence the spies
        // connect by signature.
        QSignalSpy picked(menu, SIGNAL(picked(QVariant)));
        QSignalSpy custom(menu, SIGNAL(customRequested()));

        click(m_qml->window(), menu);
        // A popup reports `opened` once it is fully open, which can be some frames after the
        // click.
        QTRY_VERIFY(menu->property("menu").value<QObject*>()->property("opened").toBool());
        QQuickItem* customRow = menuItem(menu, u"repeat-custom"_s);
        QQuickItem* monthly = menuItem(menu, u"repeat-monthly"_s);
        QVERIFY(customRow && monthly);
        QVERIFY(customRow->isVisible());
        QCOMPARE(customRow->property("text").toString(), u"Monthly on the last weekday"_s);
        // The stored rule has the monthly frequency too, but its position in the month sets it
        // apart from the preset, so the two rows must not both be marked.
        QVERIFY(customRow->property("marked").toBool());
        QVERIFY(!monthly->property("marked").toBool());
        // The menu lays its rows out at its next polish once the custom row shows: a click before
        // that lands on the row below.
        QQuickItem* editorRow = menuItem(menu, u"repeat-customEditor"_s);
        QVERIFY(editorRow);
        QTRY_VERIFY(customRow->mapRectToScene(customRow->boundingRect()).bottom()
            <= editorRow->mapRectToScene(editorRow->boundingRect()).top());

        click(m_qml->window(), customRow);
        QCOMPARE(picked.count(), 0);
        QCOMPARE(custom.count(), 0);
        QVERIFY(customRow->property("marked").toBool());

        click(m_qml->window(), menu);
        QTRY_VERIFY(menu->property("menu").value<QObject*>()->property("opened").toBool());
        QTRY_VERIFY(monthly->isVisible());
        click(m_qml->window(), monthly);
        QTRY_COMPARE(picked.count(), 1);
        const auto rule = RecordSupport::fromVariant<RepeatRule>(picked.constFirst().constFirst());
        QVERIFY(rule);
        // The preset replaces the rule but keeps the end day: the position is gone, while 30 June
        // 2025 is carried over from the stored rule.
        QCOMPARE(*rule,
            RepeatRule::fromJson(JsonCodec::parse(R"({"freq": "monthly", "interval": 1, "until": "2025-06-30"})")));

        click(m_qml->window(), menu);
        QTRY_VERIFY(menu->property("menu").value<QObject*>()->property("opened").toBool());
        QQuickItem* editor = menuItem(menu, u"repeat-customEditor"_s);
        QTRY_VERIFY(editor->isVisible());
        click(m_qml->window(), editor);
        QTRY_COMPARE(custom.count(), 1);
        // Still the one pick from before: asking for the sheet hands on no rule of its own.
        QCOMPARE(picked.count(), 1);
        VERIFY_NO_QML_WARNINGS();
    }

    // A stored interval beyond the stepper's range stays until the stepper is used; the weekday
    // row starts on the locale's first day.
    void sheetKeepsAnIntervalUntilTouched()
    {
        QQuickItem* sheet = create("RepeatEditor { width: 420; height: 560 }");
        QVERIFY(sheet);
        auto* controller = qobject_cast<RepeatEditorController*>(sheet->property("controller").value<QObject*>());
        QVERIFY(controller);
        const RepeatRule start = RepeatRule::fromJson(JsonCodec::parse(R"({"freq": "weekly", "interval": 1500})"));
        controller->start(QVariant::fromValue(start), QDateTime(QDate(2025, 3, 12), QTime(9, 0), Qt::UTC));
        QCOMPARE(controller->interval(), 1500);
        // The comma is the British grouping of the pinned locale.
        QCOMPARE(controller->intervalLabel(), u"Every 1,500 weeks"_s);
        // Cell values do not follow Qt's numbering, where Monday is 1: here Monday is 2.
        QCOMPARE(controller->weekdayCells().constFirst().toMap().value(u"value"_s).toInt(), 2);
        QCOMPARE(controller->weekdayCells().constFirst().toMap().value(u"name"_s).toString(), u"Monday"_s);

        QQuickItem* stepper = nullptr;
        for (QQuickItem* item : drawnItems(sheet)) {
            if (item->objectName() == u"intervalStepper"_s)
                stepper = item;
        }
        QVERIFY(stepper);
        QTRY_VERIFY(stepper->isVisible());
        // The stepper shows its upper limit while the controller still holds 1500. Only the
        // display is clamped, so showing the sheet does not change the rule.
        QCOMPARE(stepper->property("value").toInt(), 999);
        QSignalSpy saved(controller, &RepeatEditorController::saved);
        // Saves with the stepper untouched, so the stored 1500 has to come through and not the 999
        // on display.
        controller->done();
        QCOMPARE(RecordSupport::fromVariant<RepeatRule>(saved.constLast().constFirst())->interval, 1500);

        // The key goes to the window, which passes it to the item with active focus, so the
        // stepper needs the focus first.
        stepper->forceActiveFocus();
        QTest::keyClick(&m_qml->window(), Qt::Key_Down);
        // The step counts from the displayed 999, not from 1500: the first use brings the interval
        // into the range.
        QCOMPARE(controller->interval(), 998);
        VERIFY_NO_QML_WARNINGS();
    }

    // The weekday cells are 38-point circles however wide the sheet, each in its seventh of the row.
    void weekdayCellsAreCircles_data()
    {
        // A seventh of 360 is about 51 and of 600 about 86, before any margins, so both widths
        // leave room for 38 points and a face that stretched with its cell would show.
        QTest::addColumn<int>("width");
        QTest::newRow("narrow sheet") << 360;
        QTest::newRow("wide sheet") << 600;
    }

    void weekdayCellsAreCircles()
    {
        QFETCH(int, width);
        QQuickItem* sheet = create("RepeatEditor { width: " + QByteArray::number(width) + "; height: 560 }");
        QVERIFY(sheet);
        auto* controller = qobject_cast<RepeatEditorController*>(sheet->property("controller").value<QObject*>());
        controller->start(
            QVariant::fromValue(RepeatRule::fromJson(JsonCodec::parse(R"({"freq": "weekly", "interval": 1})"))),
            QDateTime(QDate(2025, 3, 12), QTime(9, 0), Qt::UTC));
        const QList<QQuickItem*> cells = drawnItems(sheet, u"weekdayCell"_s);
        QCOMPARE(cells.size(), 7);
        // Once the row has shared out its width.
        QTRY_VERIFY(cells.constLast()->mapToItem(sheet, QPointF(cells.constLast()->width(), 0)).x() > width / 2);
        for (QQuickItem* cell : cells) {
            // The cell is the slot in the row and the face is the circle inside it. Equal sides of
            // 38 with a radius of 19, half of that, make the circle.
            const QList<QQuickItem*> faces = drawnItems(cell, u"cellFace"_s);
            QCOMPARE(faces.size(), 1);
            QCOMPARE(faces.constFirst()->width(), 38.0);
            QCOMPARE(faces.constFirst()->height(), 38.0);
            QCOMPARE(faces.constFirst()->property("radius").toReal(), 19.0);
        }
        VERIFY_NO_QML_WARNINGS();
    }

    // The weekday circles of the sheet and the calendar's column heads show the locale's day
    // letters from its first day; the C locale (a bare session's) shows the English ones, where its
    // other narrow form is a digit.
    void weekdayLetters_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("letters");
        // The expected text also fixes the first day: Monday for C and France, Sunday for the
        // United States.
        QTest::newRow("C") << QLocale::c() << u"MTWTFSS"_s;
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << u"SMTWTFS"_s;
        QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France) << u"LMMJVSD"_s;
    }

    void weekdayLetters()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, letters);
        // Keeps the pinned clock and zone and exchanges the locale alone, for this row.
        const Environment::Pin pin(Environment::now(), Environment::timeZone(), locale);
        // A default-constructed locale is the current default, so it has to be taken before the
        // next line replaces that.
        const QLocale previous;
        QLocale::setDefault(locale);
        // Runs on every way out, including the early return of a failed check, so later rows get
        // the old default back.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });

        QQuickItem* sheet = create("RepeatEditor { width: 420; height: 560 }");
        QVERIFY(sheet);
        auto* controller = qobject_cast<RepeatEditorController*>(sheet->property("controller").value<QObject*>());
        controller->start(
            QVariant::fromValue(RepeatRule::fromJson(JsonCodec::parse(R"({"freq": "weekly", "interval": 1})"))),
            QDateTime(QDate(2025, 3, 12), QTime(9, 0), Qt::UTC));
        QString circles;
        for (const QVariant& cell : controller->weekdayCells())
            circles += cell.toMap().value(u"text"_s).toString();
        QCOMPARE(circles, letters);

        // The sheet above has already shown the window, and only texts are read from the picker,
        // so it is made without `create`.
        QQuickItem* picker = m_qml->create("import QtQuick\nimport Velnor\nGraphicalDatePicker { width: 320 }");
        QVERIFY(picker);
        QString heads;
        for (QQuickItem* item : drawnItems(picker, u"weekdayInitial"_s))
            heads += item->property("text").toString();
        QCOMPARE(heads, letters);
        VERIFY_NO_QML_WARNINGS();
    }

    // The calendar shows the weeks that hold the month's days and no other: no row of another
    // month's days above or below, each day of the month once.
    void datePickerShowsOnlyTheMonthsWeeks_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        // With weeks from Monday, February 2021 fills exactly four rows. March 2025 starts on a
        // Saturday and needs six: 5 leading cells and 31 days make 36.
        QTest::newRow("starts on the first weekday, four weeks") << 2021 << 2;
        QTest::newRow("starts on a Monday") << 2025 << 9;
        QTest::newRow("starts on a Saturday") << 2025 << 3;
        QTest::newRow("starts on a Sunday") << 2025 << 6;
        QTest::newRow("leap February") << 2024 << 2;
    }

    void datePickerShowsOnlyTheMonthsWeeks()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QQuickItem* picker = create("GraphicalDatePicker { width: 320 }");
        QVERIFY(picker);
        picker->setProperty("shownYear", year);
        picker->setProperty("shownMonth", month);

        const QDate first(year, month, 1);
        // The leading cells before the first. Adding 7 keeps the difference from going negative:
        // with weeks from Sunday, a month that starts on Monday gives (1 - 7 + 7) % 7 = 1.
        const int offset = (first.dayOfWeek() - int(QLocale().firstDayOfWeek()) + 7) % 7;
        // Adding 6 rounds the division up: 5 leading cells and 31 days give 42 / 7 = 6 weeks.
        const int weeks = (offset + first.daysInMonth() + 6) / 7;

        QMap<qreal, bool> rows; // a row's top, and whether it holds a day of the month
        QStringList monthDays;
        for (QQuickItem* cell : drawnItems(picker)) {
            // Day cells are told apart from the picker's other items by having a day key. Hidden
            // ones are left out, because the test is about what is drawn.
            if (!cell->property("dayKey").isValid() || !cell->isVisible())
                continue;
            const bool inMonth = cell->property("inMonth").toBool();
            // Cells of one row share their top, so it serves as the key. One day of the month is
            // enough to turn the row true, and a row left false holds only other months' days.
            rows[cell->y()] = rows.value(cell->y()) || inMonth;
            if (inMonth)
                monthDays.append(cell->property("dayKey").toString());
        }
        QCOMPARE(rows.size(), weeks);
        QVERIFY2(!rows.values().contains(false), "a week without a day of the month is drawn");
        QCOMPARE(monthDays.size(), first.daysInMonth());
        // The list length alone could hide one day drawn twice and another missing, so the
        // distinct keys are counted as well.
        QCOMPARE(QSet<QString>(monthDays.begin(), monthDays.end()).size(), first.daysInMonth());
        VERIFY_NO_QML_WARNINGS();
    }

    // The end-of-repeat value opens the calendar, whose days before the anchor cannot be picked.
    void endOfRepeatCalendar()
    {
        QQuickItem* rows = create("RepeatRows { width: 390; taskId: \"t-1\" }");
        QVERIFY(rows);
        auto* controller = qobject_cast<RepeatRowsController*>(rows->property("controller").value<QObject*>());
        QVERIFY(controller && controller->hasEndDate());
        QVERIFY(!controller->editingRepeatEnd());
        QQuickItem* picker = nullptr;
        // The picker is recognised by its `minimumDay` property. It exists from the start and is
        // merely hidden until editing begins.
        for (QQuickItem* item : drawnItems(rows)) {
            if (item->property("minimumDay").isValid())
                picker = item;
        }
        QVERIFY(picker);
        QVERIFY(!picker->isVisible());
        controller->setEditingRepeatEnd(true);
        QTRY_VERIFY(picker->isVisible());
        QCOMPARE(picker->property("minimumDay").toString(), u"2025-05-10"_s);
        QCOMPARE(picker->property("selectedDay").toString(), u"2025-06-30"_s);

        // May, the anchor's month: the days before the 10th cannot be picked.
        picker->setProperty("shownMonth", 5);
        int enabled = 0;
        int disabled = 0;
        for (QQuickItem* cell : drawnItems(picker)) {
            const QString day = cell->property("dayKey").toString();
            if (day.isEmpty() || !cell->property("inMonth").toBool())
                continue;
            (cell->isEnabled() ? enabled : disabled) += 1;
            // Keys are year, month and day with leading zeros, so comparing them as text orders
            // them as dates.
            QCOMPARE(cell->isEnabled(), day >= u"2025-05-10"_s);
        }
        // 1 to 9 May are disabled and 10 to 31 May enabled. The totals also make the test fail if
        // the loop met no cells at all.
        QCOMPARE(disabled, 9);
        QCOMPARE(enabled, 22);
        VERIFY_NO_QML_WARNINGS();
    }
};

// Unlike the guiless form, this sets up an application that can open windows.
QTEST_MAIN(RepeatViewTest)
#include "repeatviewtest.moc"
