// Every screen as it is drawn: each gallery page, and each sheet presented through the main window,
// in English (United States) and French (France), light and dark, at the window's minimum and
// default sizes. A text shown cut, or a text or control lying past its card, the window or what its
// view can scroll to, fails the page, unless the text is one meant to elide (see
// tests/data/layout-allowed.tsv) or the fault is already known and being mended (see
// tests/data/layout-known-faults.tsv, to be emptied).
//
// Each page is a data row; CTest runs every row as a test of its own ("layout/<Page>"), so the
// pages are checked side by side.

#include "account/notificationaccess.h"
#include "api/appgroup.h"
#include "app/gallery/galleryscenes.h"
#include "capture/dictationsheetcontroller.h"
#include "design/imagememory.h"
#include "design/theme.h"
#include "model/environment.h"
#include "navigation/router.h"
#include "navigation/splitrootstate.h"
#include "planning/calendarcontroller.h"
#include "planning/core/screenfetch.h"
#include "platform/remindersstore.h"
#include "store/snapshot.h"
#include "store/store.h"
#include "testlib/fixtures.h"
#include "testlib/layoutreader.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <memory>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

namespace {

/// The size the window opens at, and its smallest size when what it shows sets none (the main
/// view sets its own: every column at its minimum width and the whole sidebar).
constexpr QSize defaultWindow(1100, 720);
constexpr QSize minimumWindow(922, 529);

/// The smallest size of the window showing `root`: the main view's or the first-run pages' own
/// minimum when it shows them.
QSize minimumSizeOf(QQuickItem* root)
{
    QSize minimum = minimumWindow;
    QList<QQuickItem*> items{root};
    while (!items.isEmpty()) {
        QQuickItem* item = items.takeFirst();
        if (LayoutReader::isA(item, "SplitRoot") || LayoutReader::isA(item, "Onboarding")) {
            const QSizeF own = item->property("minimumSize").toSizeF();
            return QSize(qCeil(own.width()), qCeil(own.height())).expandedTo(QSize(1, 1));
        }
        items += item->childItems();
    }
    return minimum;
}

struct Combination
{
    QString locale;
    Theme::Appearance appearance;
    QSize size;

    QString name() const
    {
        return u"%1 %2 %3x%4"_s.arg(locale, appearance == Theme::Appearance::Dark ? u"dark"_s : u"light"_s)
            .arg(size.width())
            .arg(size.height());
    }
};

/// One line of the allowed or known lists: a pattern over what a finding shows, and why.
struct Rule
{
    /// A page's name, or * for every page.
    QString page;
    QString kind;
    QRegularExpression subject;
    QString reason;
    int line = 0;
    bool seen = false;

    bool matches(const QString& pageName, const LayoutFinding& finding) const
    {
        return appliesTo(pageName) && (kind.isEmpty() || kind == LayoutFinding::kindName(finding.kind))
            && subject.match(finding.subject()).hasMatch();
    }
    bool appliesTo(const QString& pageName) const { return page == u"*" || page == pageName; }
};

/// Reads a tab-separated list: "page, kind, subject pattern, reason" per line; blank lines and
/// lines starting with # are skipped. A pattern that does not compile stops the check.
QList<Rule> readRules(const QString& name)
{
    QList<Rule> rules;
    const QStringList lines = QString::fromUtf8(Fixtures::fixtureBytes(name)).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = lines[i].split(u'\t', Qt::SkipEmptyParts);
        if (fields.size() != 4)
            qFatal("%s:%lld: expected page, kind, subject and reason separated by tabs", qPrintable(name), i + 1);
        Rule rule{fields[0].trimmed(), fields[1].trimmed() == u"*" ? QString() : fields[1].trimmed(),
            QRegularExpression(fields[2].trimmed()), fields[3].trimmed(), int(i + 1)};
        if (!rule.subject.isValid())
            qFatal("%s:%lld: a pattern does not compile", qPrintable(name), i + 1);
        rules.append(rule);
    }
    return rules;
}

QString galleryDir()
{
    return QStringLiteral(VELNOR_TEST_DATA_DIR "/../../src/app/gallery");
}

QStringList galleryPages()
{
    QStringList pages;
    for (const QString& file : QDir(galleryDir()).entryList({u"*.qml"_s}, QDir::Files, QDir::Name))
        pages.append(file.chopped(4));
    return pages;
}

QLocale localeNamed(const QString& name)
{
    return QLocale(name);
}

// --- How the gallery stages its pages: the same store contents, accounts and stand-ins. ---

using namespace GalleryScenes;

QString fixtureFor(const QString& page)
{
    return page.startsWith(u"Detail")       ? u"detail-gallery.json"_s
        : page.startsWith(u"Notifications") ? u"notifications-gallery.json"_s
                                            : u"main-window-tasks.json"_s;
}

std::unique_ptr<Environment::Pin> pin(const Json& document, const QLocale& locale)
{
    const auto now = QDateTime::fromString(QString::fromStdString(document.value("now", std::string())), Qt::ISODate);
    const QTimeZone zone(QByteArray::fromStdString(document.value("timeZone", std::string("UTC"))));
    return std::make_unique<Environment::Pin>(now, zone, locale);
}

void fillStore(const Json& document, bool withNotifications)
{
    const StoreSnapshot snapshot = StoreSnapshot::fromJson(document);
    Store* store = Store::shared();
    store->setClock(Environment::now());
    store->setMe(snapshot.me);
    store->setMembers(snapshot.members);
    store->setTasks(snapshot.tasks);
    store->setComments(snapshot.comments);
    if (withNotifications)
        store->setNotifications(snapshot.notifications.value_or(QHash<QString, AppNotification>()));
    store->setConnections({});
    store->setPhase(Store::Phase::Ready);
}

// A silent microphone and a recogniser that has heard one sentence: the dictation sheets show
// their words without a sound server.
class QuietMicrophone : public AudioInput
{
public:
    StartResult start() override
    {
        m_running = true;
        return StartResult::Started;
    }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }

private:
    bool m_running = false;
};

class SentenceRecognizer : public Recognizer
{
public:
    QCoro::Task<bool> prepare(QString localeName) override { co_return !localeName.isEmpty(); }
    void begin() override
    {
        QTimer::singleShot(0, this, [this] { Q_EMIT partial(sentence()); });
    }
    void feed(const QByteArray&) override { }
    QString finish() override { return sentence(); }

private:
    static QString sentence() { return u"call the bank tomorrow at nine am"_s; }
};

/// The morning brief of the gallery, with a meeting time as the server writes it in 12-hour form.
const char morningBrief[] = R"({"date": "2025-03-14",
  "headline": "A full morning, then room to think after lunch.",
  "notes": ["The board deck is due today.", "Two tasks have waited on Ops since Monday."],
  "focus": [{"id": "t-01", "title": "Prepare the quarterly board deck"},
            {"id": "t-06", "title": "Draft the hiring plan for Q2"}],
  "meetings": [{"title": "Standup", "time": "09:00", "minutes": 15},
               {"title": "Design review", "time": "4:00 PM", "minutes": 60}],
  "late": [{"id": "t-02", "title": "Send the revised proposal to Halvorsen & Co"}],
  "waiting": [{"id": "t-19", "title": "Ask about the conference budget", "who": "Tobias"}],
  "inbox": {"emails": 2, "slack": 0},
  "written": true})";

/// The plan the gallery's plan sheet shows: three placed tasks, two that do not fit.
const char dayPlan[] = R"({"date": "2025-03-14", "freeMinutes": 150,
  "items": [
    {"taskId": "t-01", "title": "Prepare the quarterly board deck", "start": "2025-03-14T10:15:00", "end": "2025-03-14T11:45:00", "minutes": 90},
    {"taskId": "t-06", "title": "Draft the hiring plan for Q2", "start": "2025-03-14T14:30:00.000Z", "end": "2025-03-14T15:00:00.000Z", "minutes": 30},
    {"taskId": "t-17", "title": "Reply to the landlord about the lease", "start": "2025-03-14T17:00:00", "end": "2025-03-14T17:15:00", "minutes": 15}],
  "unplaced": [{"taskId": "t-12", "title": "Renew my passport", "minutes": 60},
               {"taskId": "t-18", "title": "Research standing desks", "minutes": 45}]})";

} // namespace

class LayoutCheck : public QObject
{
    Q_OBJECT

private:
    QList<Rule> m_allowed;
    QList<Rule> m_known;
    QTemporaryDir m_container;
    AllowingNotifications m_allowing;

    struct Seen
    {
        LayoutFinding finding;
        QStringList combinations;
    };

    /// Reads the window once it has settled and files what it finds under `combination`.
    void readWindow(QQuickWindow* window, const QString& combination, QList<Seen>& seen)
    {
        if (!LayoutReader::waitUntilSettled(window))
            qWarning("%s: the window kept moving; read as it stands", qPrintable(combination));
        // VELNOR_LAYOUT_SHOTS=<folder> keeps a picture of each reading, to look at what was read.
        if (const QString shots = qEnvironmentVariable("VELNOR_LAYOUT_SHOTS"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            const QString name = QString::fromLatin1(QTest::currentDataTag()) + u' ' + combination;
            window->grabWindow().save(QDir(shots).filePath(QString(name).replace(u' ', u'-') + u".png"_s));
        }
        for (const LayoutFinding& finding : LayoutReader::findings(window) + LayoutReader::wheelReach(window)) {
            const auto same = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) {
                return s.finding.kind == finding.kind && s.finding.path == finding.path
                    && s.finding.text == finding.text;
            });
            if (same == seen.end())
                seen.append({finding, {combination}});
            else if (!same->combinations.contains(combination))
                same->combinations.append(combination);
        }
    }

    /// Fails with every fault not allowed or known; reports the known ones, and fails on a known
    /// entry for this page that no longer shows (it was mended: its line goes).
    void judge(const QString& page, const QList<Seen>& seen)
    {
        QStringList faults;
        QStringList known;
        for (Rule& rule : m_known) {
            if (rule.appliesTo(page))
                rule.seen = false;
        }
        for (const Seen& s : seen) {
            const auto allowed = std::find_if(
                m_allowed.cbegin(), m_allowed.cend(), [&](const Rule& rule) { return rule.matches(page, s.finding); });
            if (allowed != m_allowed.cend())
                continue;
            const QString line = u"%1 [%2] %3"_s.arg(page, s.combinations.join(u", "_s), s.finding.describe());
            const auto knownRule = std::find_if(
                m_known.begin(), m_known.end(), [&](const Rule& rule) { return rule.matches(page, s.finding); });
            if (knownRule != m_known.end()) {
                knownRule->seen = true;
                known.append(u"known (line %1: %2): %3"_s.arg(knownRule->line).arg(knownRule->reason, line));
            } else {
                faults.append(line);
            }
        }
        for (const QString& line : std::as_const(known))
            qInfo().noquote() << line;
        for (const Rule& rule : std::as_const(m_known)) {
            // A line for one page is checked whole here; one for every page is not.
            if (rule.page == page && !rule.seen)
                faults.append(
                    u"%1: known fault no longer seen, remove line %2 of layout-known-faults.tsv (%3)"_s.arg(page)
                        .arg(rule.line)
                        .arg(rule.reason));
        }
        // One line each: a test failure's message is cut short.
        for (const QString& line : std::as_const(faults))
            qWarning().noquote() << "FAULT" << line;
        QVERIFY2(
            faults.isEmpty(), qPrintable(u"%1 layout faults on %2 (the lines above)"_s.arg(faults.size()).arg(page)));
    }

    static QList<QSize> sizesFor(const QSize& own, QQuickItem* root)
    {
        // A page drawn at the window's default size shows the whole window: it must hold at the
        // smallest window too.
        if (own == defaultWindow)
            return {defaultWindow, minimumSizeOf(root)};
        return {own};
    }

    /// Stages what `page` shows as the gallery does, for `locale`. Returns the clock's pin.
    std::unique_ptr<Environment::Pin> stageGalleryPage(const QString& page, const QLocale& locale)
    {
        const Json document = Fixtures::fixture(needsStore(page) ? fixtureFor(page) : u"main-window-tasks.json"_s);
        auto pinned = pin(document, locale);
        if (needsStore(page))
            fillStore(document, true);
        if (page.startsWith(u"Settings")) {
            if (page == u"SettingsAssistant") {
                signInAssistant();
            } else {
                NotificationAccess::setDefaults({&m_allowing, nullptr});
                connectAccounts();
            }
        }
        if (page == u"DetailAssistant")
            signInAssistant();
        stageFooter(page);
        if (page == u"StartWaitingForServer")
            stageStartWaitingForServer();
        if (page == u"SettingsSignOutDiskFull")
            stageUnsavedChanges();
        return pinned;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qunsetenv("VELNOR_APPEARANCE");
        m_allowed = readRules(u"layout-allowed.tsv"_s);
        m_known = readRules(u"layout-known-faults.tsv"_s);
        QVERIFY(m_container.isValid());
        AppGroup::setContainerOverride(m_container.path());
        AppGroup::setKeychainOverride(std::make_shared<ClosedKeychain>());
        DictationSheetController::setVoiceFactory([] {
            VoiceCapture::Parts parts;
            parts.input = std::make_unique<QuietMicrophone>();
            parts.recognizer = std::make_unique<SentenceRecognizer>();
            return std::make_unique<VoiceCapture>(std::move(parts));
        });
        RemindersStore::setSharedOverride(std::make_shared<SampleReminders>());
        QImage photo(360, 270, QImage::Format_ARGB32_Premultiplied);
        photo.fill(QColor(0x6f, 0xa8, 0xdc));
        ImageMemory::shared().insert(QUrl(u"https://images.example.com/gallery/photo.jpg"_s), photo);
    }

    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void galleryPage_data()
    {
        QTest::addColumn<QString>("page");
        for (const QString& page : galleryPages())
            QTest::newRow(qPrintable(page)) << page;
    }

    void galleryPage()
    {
        QFETCH(QString, page);
        QList<Seen> seen;
        for (const QString& localeName : {u"en_US"_s, u"fr_FR"_s}) {
            const QLocale locale = localeNamed(localeName);
            QLocale::setDefault(locale);
            const auto pinned = stageGalleryPage(page, locale);
            Theme::instance()->setAppearance(Theme::Appearance::Light);
            QQmlApplicationEngine engine;
            engine.addImportPath(u"qrc:/qt/qml"_s);
            engine.load(QUrl::fromLocalFile(galleryDir() + u'/' + page + u".qml"_s));
            QVERIFY2(!engine.rootObjects().isEmpty(), qPrintable(page));
            auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // The pages of the sidebar footer's warnings show them, not a plain main window.
            if (page == u"MainWindowDiskFull" || page == u"MainWindowDamagedData") {
                QQuickItem* alert = nullptr;
                QTRY_VERIFY(alert = window->findChild<QQuickItem*>(u"footerAlert"_s));
                QTRY_VERIFY(alert->isVisible());
            }
            const QSize own = window->size();
            for (const QSize& size : sizesFor(own, window->contentItem())) {
                window->resize(size);
                for (const Theme::Appearance appearance : {Theme::Appearance::Light, Theme::Appearance::Dark}) {
                    Theme::instance()->setAppearance(appearance);
                    readWindow(window, Combination{localeName, appearance, size}.name(), seen);
                }
            }
            window->close();
        }
        judge(page, seen);
    }

    /// The main window over the store, shown at its usual size; null when it did not show.
    static QQuickWindow* openMainWindow(QQmlApplicationEngine& engine)
    {
        engine.addImportPath(u"qrc:/qt/qml"_s);
        engine.loadData("import QtQuick\nimport QtQuick.Window\nimport Velnor\n"
                        "Window { width: 1100; height: 720; visible: true; color: Theme.canvasBottom\n"
                        "  SplitRoot { objectName: \"splitRoot\"; anchors.fill: parent } }");
        auto* window
            = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
        if (!window || !QTest::qWaitForWindowExposed(window) || !window->findChild<QQuickItem*>(u"splitRoot"_s))
            return nullptr;
        return window;
    }

    // A person's account (long titles in both languages, delegated, origins, comments, completed)
    // in every list, walked down the sidebar in the light appearance and back up in the dark, at
    // the window's usual and smallest sizes.
    void windowLists()
    {
        const QString page = u"WindowLists"_s;
        QList<Seen> seen;
        for (const QString& localeName : {u"en_US"_s, u"fr_FR"_s}) {
            const QLocale locale = localeNamed(localeName);
            QLocale::setDefault(locale);
            const Json document = Fixtures::fixture(u"varied-account.json"_s);
            const auto pinned = pin(document, locale);
            fillStore(document, true);
            NotificationAccess::setDefaults({&m_allowing, nullptr});
            Theme::instance()->setAppearance(Theme::Appearance::Light);
            QList<ListFilter> lists = ListFilter::fixedLists();
            for (const Member& member : Store::shared()->assistants())
                lists.append(ListFilter::delegated(member.id));

            QQmlApplicationEngine engine;
            QQuickWindow* window = openMainWindow(engine);
            QVERIFY(window);
            auto* root = window->findChild<QQuickItem*>(u"splitRoot"_s);
            auto* state = root->property("windowState").value<SplitRootState*>();
            QVERIFY(state);
            for (const QSize& size : {defaultWindow, minimumSizeOf(root)}) {
                window->resize(size);
                for (const Theme::Appearance appearance : {Theme::Appearance::Light, Theme::Appearance::Dark}) {
                    Theme::instance()->setAppearance(appearance);
                    QList<ListFilter> walk = lists;
                    if (appearance == Theme::Appearance::Dark)
                        std::reverse(walk.begin(), walk.end());
                    for (const ListFilter& list : std::as_const(walk)) {
                        state->setFilter(list);
                        readWindow(
                            window, Combination{localeName, appearance, size}.name() + u' ' + list.identity(), seen);
                    }
                }
            }
            window->close();
        }
        judge(page, seen);
    }

    void windowSheet_data()
    {
        QTest::addColumn<QString>("sheet");
        // The task detail in the inspector, the calendar with its day plan, and each sheet.
        for (const char* sheet : {"Inspector", "Calendar", "DayPlan", "Settings", "Brief", "Review", "ImportReminders"})
            QTest::newRow(sheet) << QString::fromLatin1(sheet);
    }

    void windowSheet()
    {
        QFETCH(QString, sheet);
        const QString page = u"Window"_s + sheet;
        QList<Seen> seen;
        for (const QString& localeName : {u"en_US"_s, u"fr_FR"_s}) {
            const QLocale locale = localeNamed(localeName);
            QLocale::setDefault(locale);
            const Json document = Fixtures::fixture(u"main-window-tasks.json"_s);
            const auto pinned = pin(document, locale);
            fillStore(document, true);
            stageFooter(page);
            NotificationAccess::setDefaults({&m_allowing, nullptr});
            Router* router = Router::shared();
            router->setShowBrief(false);
            router->setShowReview(false);
            router->setShowImportReminders(false);
            Theme::instance()->setAppearance(Theme::Appearance::Light);

            QQmlApplicationEngine engine;
            QQuickWindow* window = openMainWindow(engine);
            QVERIFY(window);
            auto* root = window->findChild<QQuickItem*>(u"splitRoot"_s);
            QObject* state = root->property("windowState").value<QObject*>();
            QVERIFY(state);

            if (sheet == u"Inspector") {
                state->setProperty("selection", u"t-01"_s);
            } else if (sheet == u"Calendar" || sheet == u"DayPlan") {
                state->setProperty("showCalendar", true);
                if (sheet == u"DayPlan") {
                    QQuickItem* calendar = nullptr;
                    QTRY_VERIFY(calendar = window->findChild<QQuickItem*>(u"CalendarView"_s));
                    auto* controller = calendar->property("controller").value<CalendarController*>();
                    QVERIFY(controller);
                    const auto plan = ScreenFetch::decode<DayPlan>(QString::fromUtf8(dayPlan));
                    QVERIFY(plan);
                    controller->setPlan(plan);
                }
            } else if (sheet == u"Settings") {
                QVERIFY(QMetaObject::invokeMethod(state, "openSettings"));
            } else if (sheet == u"Brief") {
                router->setShowBrief(true);
                QObject* brief = nullptr;
                QTRY_VERIFY(brief = window->findChild<QObject*>(u"briefSheet"_s));
                // Its content is built afresh as it opens: present the brief to the one it shows.
                QTRY_VERIFY(brief->property("opened").toBool());
                QQuickItem* view = nullptr;
                QTRY_VERIFY(
                    view = brief->property("contentItem").value<QQuickItem*>()->property("item").value<QQuickItem*>());
                QObject* controller = view->property("controller").value<QObject*>();
                QVERIFY(controller);
                bool presented = false;
                QVERIFY(QMetaObject::invokeMethod(controller, "present", Q_RETURN_ARG(bool, presented),
                    Q_ARG(QString, QString::fromUtf8(morningBrief))));
                QVERIFY(presented);
            } else if (sheet == u"Review") {
                router->setShowReview(true);
            } else if (sheet == u"ImportReminders") {
                router->setShowImportReminders(true);
            }

            for (const QSize& size : {defaultWindow, minimumSizeOf(root)}) {
                window->resize(size);
                for (const Theme::Appearance appearance : {Theme::Appearance::Light, Theme::Appearance::Dark}) {
                    Theme::instance()->setAppearance(appearance);
                    readWindow(window, Combination{localeName, appearance, size}.name(), seen);
                }
            }
            router->setShowBrief(false);
            router->setShowReview(false);
            router->setShowImportReminders(false);
            window->close();
        }
        judge(page, seen);
    }
};

QTEST_MAIN(LayoutCheck)
#include "layoutcheck.moc"
