// test-labels: qml
#include "app/gallery/galleryscenes.h"
#include "app/rootsettings.h"
#include "capture/dictationsheetcontroller.h"
#include "design/caretblink.h"
#include "design/theme.h"
#include "mainwindowfixture.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "planning/calendarcontroller.h"
#include "planning/core/screenfetch.h"
#include "platform/remindersstore.h"
#include "store/storetesting.h"
#include "testlib/layoutreader.h"
#include "testlib/qmlharness.h"
#include "testlib/voicefakes.h"

#include <QQmlComponent>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QtMath>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

namespace {

/// What a walk over a screen's items found.
struct Walk
{
    /// The editable text fields, by name.
    QStringList fields;
    /// Fields whose caret would blink for ever: their cursor is not the resting caret.
    QStringList restless;
    /// Controls that show Qt's stock tooltip.
    QStringList stockTips;
};

/// The item's name, else that of its nearest named ancestor, else its type.
QString nameOf(const QQuickItem* item)
{
    for (const QQuickItem* named = item; named; named = named->parentItem()) {
        if (!named->objectName().isEmpty())
            return named->objectName();
    }
    return QString::fromLatin1(item->metaObject()->className());
}

/// Whether the field's cursor is the resting caret: what its cursorDelegate makes.
bool restsItsCaret(QQuickItem* field)
{
    auto* delegate = field->property("cursorDelegate").value<QQmlComponent*>();
    if (!delegate)
        return false;
    std::unique_ptr<QObject> caret(delegate->create(delegate->creationContext()));
    return caret && LayoutReader::isA(caret.get(), "BlinkingCaret");
}

void visit(QQuickItem* item, Walk& walk)
{
    const bool field = item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
    if (field && !item->property("readOnly").toBool()) {
        walk.fields.append(nameOf(item));
        if (!restsItsCaret(item))
            walk.restless.append(nameOf(item));
    }
    // `ToolTip.text` and its kin attach an object to the control and show the shared stock tooltip.
    for (const QObject* child : item->children()) {
        if (child->inherits("QQuickToolTipAttached"))
            walk.stockTips.append(nameOf(item));
    }
    // A tooltip declared as such: only the app's own.
    const QObject* popup = item->inherits("QQuickPopupItem") ? item->parent() : nullptr;
    if (popup && popup->inherits("QQuickToolTip") && !LayoutReader::isA(popup, "PorcelainToolTip"))
        walk.stockTips.append(nameOf(item));
    for (QQuickItem* child : item->childItems())
        visit(child, walk);
}

Walk walk(QQuickWindow& window)
{
    Walk found;
    visit(window.contentItem(), found);
    return found;
}

/// How far apart two colours are, as a distance in RGB.
qreal colourDistance(QRgb a, QRgb b)
{
    const auto square = [](int value) { return qreal(value) * value; };
    return qSqrt(square(qRed(a) - qRed(b)) + square(qGreen(a) - qGreen(b)) + square(qBlue(a) - qBlue(b)));
}

/// The text field named `name`, or the first one inside the item of that name.
QQuickItem* textInputNamed(QQuickItem* root, const QString& name)
{
    QQuickItem* named = QmlHarness::findItem(root, name);
    QList<QQuickItem*> items{named};
    while (named && !items.isEmpty()) {
        QQuickItem* next = items.takeFirst();
        if (next->inherits("QQuickTextInput") || next->inherits("QQuickTextEdit"))
            return next;
        items += next->childItems();
    }
    return nullptr;
}

QQuickItem* findType(QQuickItem* root, const char* type)
{
    if (LayoutReader::isA(root, type))
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findType(child, type))
            return found;
    }
    return nullptr;
}

} // namespace

// Every screen of the app as the user finds it. Walked item by item: each text field's caret comes
// to rest after the last key (a caret that blinks for ever redraws the idle window twice a second),
// and every control's help shows on the app's tooltip, never on Qt's stock one; a field or a help
// text added later to one of these screens is checked with them. Drawn: every sheet has rounded
// corners, which content drawing a background of its own would cover.
class ScreenWalkTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment::Pin> m_pin;
    std::unique_ptr<StoreTesting::Container> m_container;
    std::unique_ptr<QmlHarness> m_qml;
    /// The app's root view, while a test shows it.
    QQuickItem* m_root = nullptr;
    /// The add-task prompt's own window, while a test shows it.
    std::unique_ptr<QQuickWindow> m_prompt;
    QList<std::shared_ptr<VoiceFakes::FakeVoice>> m_voices;

    static Store* store() { return Store::shared(); }

    /// Shows the app's root view signed in (or out), and returns the main window's state.
    SplitRootState* showRoot(bool signedIn)
    {
        if (signedIn)
            MainWindowFixture::fill(*store());
        else
            store()->setPhase(Store::Phase::SignedOut);
        m_root = m_qml->create("import QtQuick\nimport Velnor\nRootView { width: 1100; height: 720 }");
        if (!m_root || !m_qml->show())
            return nullptr;
        return signedIn ? m_root->findChild<SplitRootState*>() : nullptr;
    }

    /// Stages `screen`; the window it shows (the main one, or the add-task prompt's own).
    QQuickWindow* stage(const QString& screen)
    {
        if (screen == u"add-task prompt") {
            QQmlComponent component(&m_qml->engine());
            component.setData("import Velnor\nAddTaskPrompt {}", QUrl(u"qrc:/tests/Prompt.qml"_s));
            m_prompt.reset(qobject_cast<QQuickWindow*>(component.create()));
            return m_prompt && QTest::qWaitForWindowExposed(m_prompt.get()) ? m_prompt.get() : nullptr;
        }
        if (screen.startsWith(u"sign-in")) {
            showRoot(false);
            if (screen == u"sign-in, server form") {
                QQuickItem* login = findType(m_qml->window().contentItem(), "LoginView");
                if (!login)
                    return nullptr;
                QMetaObject::invokeMethod(login->property("controller").value<QObject*>(), "showServerForm");
            }
            return &m_qml->window();
        }
        SplitRootState* state = showRoot(true);
        if (!state)
            return nullptr;
        if (screen == u"task detail")
            state->setSelection(u"t-01"_s);
        if (screen == u"multi-selection")
            state->setProperty("picked", QStringList{u"t-01"_s, u"t-02"_s});
        if (screen.startsWith(u"settings"))
            state->openSettings();
        if (screen == u"settings, server form") {
            QQuickItem* settings = nullptr;
            if (!QTest::qWaitFor([&] { return (settings = findType(m_qml->window().contentItem(), "SettingsView")); }))
                return nullptr;
            QMetaObject::invokeMethod(settings, "showServerForm");
        }
        if (screen == u"dictation")
            Router::shared()->setShowVoice(true);
        if (screen == u"import")
            Router::shared()->setShowImportReminders(true);
        if (screen == u"brief")
            Router::shared()->setShowBrief(true);
        if (screen == u"review")
            Router::shared()->setShowReview(true);
        if (screen == u"reader")
            Router::shared()->setProperty("readerTaskId", u"t-01"_s);
        if (screen == u"day plan" && !presentPlan(*state))
            return nullptr;
        if (screen == u"custom repeat" && !openCustomRepeat(*state))
            return nullptr;
        return &m_qml->window();
    }

    bool presentPlan(SplitRootState& state)
    {
        state.setShowCalendar(true);
        QQuickItem* calendar = nullptr;
        if (!QTest::qWaitFor([&] { return (calendar = findType(m_qml->window().contentItem(), "CalendarView")); }))
            return false;
        auto* controller = calendar->property("controller").value<CalendarController*>();
        const auto plan
            = ScreenFetch::decode<DayPlan>(QString::fromUtf8(Fixtures::fixtureBytes(u"payload-day-plan.json"_s)));
        if (!controller || !plan)
            return false;
        controller->setPlan(plan);
        return true;
    }

    bool openCustomRepeat(SplitRootState& state)
    {
        state.setSelection(u"t-01"_s);
        QObject* sheet = nullptr;
        if (!QTest::qWaitFor([&] { return (sheet = m_root->findChild<QObject*>(u"customRepeatSheet"_s)); }))
            return false;
        return QMetaObject::invokeMethod(sheet, "open");
    }

    /// The sheet named `name`, once it has opened and settled.
    QObject* openedSheet(const QString& name)
    {
        QObject* sheet = nullptr;
        const auto opened = [&] {
            sheet = m_root ? m_root->findChild<QObject*>(name) : nullptr;
            return sheet && sheet->property("opened").toBool();
        };
        if (!QTest::qWaitFor(opened, 5000))
            return nullptr;
        // Past the entrance's scaling.
        QTest::qWait(300);
        return sheet;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_pin = MainWindowFixture::pinClock();
        RootSettings::instance()->setOnboarded(true);
        DictationSheetController::setVoiceFactory([this] {
            auto fakes = std::make_shared<VoiceFakes::FakeVoice>();
            m_voices.append(fakes);
            return std::make_unique<VoiceCapture>(fakes->parts());
        });
        RemindersStore::setSharedOverride(std::make_shared<GalleryScenes::SampleReminders>());
    }

    void cleanupTestCase()
    {
        DictationSheetController::setVoiceFactory({});
        RemindersStore::setSharedOverride(nullptr);
    }

    void init()
    {
        m_container = std::make_unique<StoreTesting::Container>();
        m_qml = std::make_unique<QmlHarness>();
        m_qml->window().resize(1100, 720);
    }

    void cleanup()
    {
        m_root = nullptr;
        m_prompt.reset();
        Theme::instance()->setAppearance(Theme::Appearance::Light);
        Router* router = Router::shared();
        router->setShowVoice(false);
        router->setShowImportReminders(false);
        router->setShowBrief(false);
        router->setShowReview(false);
        router->setProperty("readerTaskId", QVariant());
        m_qml.reset();
        m_container.reset();
        store()->setMe(std::nullopt);
        store()->setPhase(Store::Phase::SignedOut);
    }

    void everyFieldRestsItsCaretAndEveryHelpIsOurs_data()
    {
        QTest::addColumn<QString>("screen");
        // The fields the screen shows: the walk must have seen them (it stops short otherwise).
        QTest::addColumn<QStringList>("fields");
        // An item, or a sheet, the staged screen shows once it is built.
        QTest::addColumn<QString>("shown");
        QTest::newRow("main window") << u"main window"_s << QStringList{u"searchField"_s, u"quickAddField"_s}
                                     << u"quickAddField"_s;
        QTest::newRow("task detail") << u"task detail"_s
                                     << QStringList{u"titleField"_s, u"notesField"_s, u"composerField"_s}
                                     << u"composerField"_s;
        QTest::newRow("multi-selection") << u"multi-selection"_s << QStringList{u"searchField"_s} << u"bulkDone"_s;
        QTest::newRow("settings") << u"settings"_s << QStringList{u"inviteNameField"_s, u"inviteEmailField"_s}
                                  << u"inviteEmailField"_s;
        QTest::newRow("settings, server form")
            << u"settings, server form"_s << QStringList{u"urlField"_s} << u"urlField"_s;
        QTest::newRow("sign-in") << u"sign-in"_s << QStringList{u"emailField"_s, u"codeField"_s} << u"emailField"_s;
        QTest::newRow("sign-in, server form")
            << u"sign-in, server form"_s << QStringList{u"urlField"_s} << u"urlField"_s;
        QTest::newRow("dictation") << u"dictation"_s << QStringList() << u"voiceSheet"_s;
        QTest::newRow("brief") << u"brief"_s << QStringList() << u"briefSheet"_s;
        QTest::newRow("review") << u"review"_s << QStringList() << u"reviewSheet"_s;
        QTest::newRow("day plan") << u"day plan"_s << QStringList() << u"planSheet"_s;
        QTest::newRow("reader") << u"reader"_s << QStringList() << u"readerSheet"_s;
        QTest::newRow("import") << u"import"_s << QStringList() << u"importRemindersSheet"_s;
        QTest::newRow("custom repeat") << u"custom repeat"_s << QStringList() << u"customRepeatSheet"_s;
        QTest::newRow("add-task prompt") << u"add-task prompt"_s << QStringList{u"promptField"_s} << u"promptField"_s;
    }

    void everyFieldRestsItsCaretAndEveryHelpIsOurs()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, fields);
        QFETCH(QString, shown);
        QQuickWindow* window = stage(screen);
        QVERIFY(window);
        if (shown.endsWith(u"Sheet"))
            QVERIFY2(openedSheet(shown), qPrintable(shown));
        else
            QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::findItem(window->contentItem(), shown), 5000);

        const Walk found = walk(*window);
        for (const QString& field : std::as_const(fields))
            QVERIFY2(
                found.fields.contains(field), qPrintable(field + u" not found among "_s + found.fields.join(u", "_s)));
        QVERIFY2(found.restless.isEmpty() && found.stockTips.isEmpty(),
            qPrintable(u"carets that never rest: [%1]; the stock tooltip: [%2]"_s.arg(
                found.restless.join(u", "_s), found.stockTips.join(u", "_s))));
        VERIFY_NO_QML_WARNINGS();
    }

    // Typed into, a field of either kind (a one-line TextField, a TextArea in a scroller) blinks
    // its caret a while, then leaves it lit and still: the window stops redrawing.
    void caretComesToRest_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("field");
        QTest::newRow("sign-in e-mail") << u"sign-in"_s << u"emailField"_s;
        QTest::newRow("search") << u"main window"_s << u"searchField"_s;
        QTest::newRow("task notes") << u"task detail"_s << u"notesField"_s;
        QTest::newRow("invitation e-mail") << u"settings"_s << u"inviteEmailField"_s;
    }

    void caretComesToRest()
    {
        QFETCH(QString, screen);
        QFETCH(QString, field);
        CaretBlink::setDefaultTimeout(std::chrono::milliseconds(600));
        const auto restore = qScopeGuard([] { CaretBlink::setDefaultTimeout(CaretBlink::desktopTimeout); });
        QQuickWindow* window = stage(screen);
        QVERIFY(window);
        QQuickItem* input = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(input = textInputNamed(window->contentItem(), field), 5000);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        input->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_A);
        QQuickItem* caret = QmlHarness::findItem(input, u"blinkingCaret"_s);
        QVERIFY(caret);
        QVERIFY(caret->isVisible());
        auto* blink = caret->findChild<CaretBlink*>();
        QVERIFY(blink && blink->blinking());

        QTRY_VERIFY_WITH_TIMEOUT(!blink->blinking(), 3000);
        // Past what the key set moving (a search narrows the list).
        QTest::qWait(1000);
        int frames = 0;
        connect(window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        QTest::qWait(1200);
        QCOMPARE(frames, 0);
        QVERIFY(caret->isVisible());
        QCOMPARE(caret->opacity(), 1.0);
        QVERIFY(!input->property("cursorVisible").toBool());
    }

    // The pixel at a sheet's corner shows what lies behind the sheet (the dimmed window and the
    // sheet's shadow, as just beside it), not the sheet's own canvas, in both appearances.
    void everySheetIsRounded_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<Theme::Appearance>("appearance");
        const QList<std::pair<QString, QString>> sheets{{u"settings"_s, u"settingsSheet"_s},
            {u"settings, server form"_s, u"settingsSheet"_s}, {u"brief"_s, u"briefSheet"_s},
            {u"review"_s, u"reviewSheet"_s}, {u"day plan"_s, u"planSheet"_s}, {u"reader"_s, u"readerSheet"_s},
            {u"import"_s, u"importRemindersSheet"_s}, {u"dictation"_s, u"voiceSheet"_s},
            {u"custom repeat"_s, u"customRepeatSheet"_s}, {u"sign-in, server form"_s, u"serverSheet"_s}};
        for (const auto& [screen, sheet] : sheets) {
            QTest::addRow("%s, light", qPrintable(screen)) << screen << sheet << Theme::Appearance::Light;
            QTest::addRow("%s, dark", qPrintable(screen)) << screen << sheet << Theme::Appearance::Dark;
        }
    }

    void everySheetIsRounded()
    {
        QFETCH(QString, screen);
        QFETCH(QString, sheet);
        QFETCH(Theme::Appearance, appearance);
        Theme::instance()->setAppearance(appearance);
        QQuickWindow* window = stage(screen);
        QVERIFY(window);
        QObject* popup = openedSheet(sheet);
        QVERIFY2(popup, qPrintable(sheet));
        auto* background = popup->property("background").value<QQuickItem*>();
        QVERIFY(background);
        QVERIFY(LayoutReader::isA(background, "SheetBackground"));

        const QRect frame
            = background->mapRectToScene(QRectF(0, 0, background->width(), background->height())).toAlignedRect();
        const QImage shot = window->grabWindow();
        const qreal dpr = shot.devicePixelRatio();
        const auto pixel = [&](int x, int y) { return shot.pixel(QPoint(qRound(x * dpr), qRound(y * dpr))); };
        for (const bool right : {false, true}) {
            const int edge = right ? frame.right() - 1 : frame.left() + 1;
            const int step = right ? -1 : 1;
            const QRgb corner = pixel(edge, frame.top() + 1);
            const QRgb inside = pixel(edge + 18 * step, frame.top() + 4);
            const QRgb beside = pixel(edge - 5 * step, frame.top() + 4);
            const QString colours = u"corner %1, beside %2, inside %3"_s.arg(
                QColor(corner).name(), QColor(beside).name(), QColor(inside).name());
            QVERIFY2(colourDistance(corner, inside) > 8, qPrintable(colours));
            QVERIFY2(colourDistance(corner, beside) < colourDistance(corner, inside), qPrintable(colours));
        }
        VERIFY_NO_QML_WARNINGS();
    }
};

QTEST_MAIN(ScreenWalkTest)
#include "screenwalktest.moc"
