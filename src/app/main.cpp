// velnor: the composition root. Builds the desktop services, the store and the router, makes this
// launch the session's one instance (or hands it to the running one), and opens the first window
// (none at a start at login).

#include "account/notificationaccess.h"
#include "account/onboardingcontroller.h"
#include "app/addtaskcommand.h"
#include "app/commandline.h"
#include "app/quitcommand.h"
#include "app/starttrace.h"
#include "app/velnorapp.h"
#include "design/desktopappearance.h"
#include "design/inputmode.h"
#include "design/theme.h"
#include "navigation/router.h"
#include "notifications/notificationhandler.h"
#include "platform/autostart.h"
#include "platform/desktoppushregistrar.h"
#include "platform/notificationcenter.h"
#include "platform/privatefiles.h"
#include "platform/quitsignals.h"
#include "platform/singleinstance.h"
#include "store/reminderscheduler.h"
#include "store/snapshotahead.h"
#include "store/store.h"

#include <QCommandLineParser>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <cstring>
#include <malloc.h>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

namespace {

// The executable's own initialisers run once every library is loaded and initialised.
[[maybe_unused]] const bool s_loadedMark = (StartTrace::mark("loaded"), true);

bool hasArgument(int argc, char* argv[], const char* argument)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], argument) == 0)
            return true;
    }
    return false;
}

QStringList s_warnings;
QtMessageHandler s_previousHandler = nullptr;

// What the QML engine and the views report; the platform's own notices (a missing runtime folder,
// an offscreen screen) are not the interface's faults.
bool isQmlMessage(const QMessageLogContext& context, const QString& message)
{
    const QLatin1StringView category(context.category ? context.category : "");
    return category.startsWith("qml"_L1) || category.startsWith("js"_L1) || category.startsWith("qt.qml"_L1)
        || category.startsWith("qt.quick"_L1) || message.contains(u".qml"_s);
}

void recordWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && isQmlMessage(context, message))
        s_warnings.append(message);
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

// Loads a window offscreen, lets it settle, and passes when nothing warned meanwhile. Starts no
// task: no keyring, no server, no settings written.
int runSelfTest(QGuiApplication& app)
{
    QStandardPaths::setTestModeEnabled(true);
    s_previousHandler = qInstallMessageHandler(&recordWarning);
    VelnorApp::Services services;
    services.store = Store::shared();
    services.router = Router::shared();
    VelnorApp velnor(std::move(services));
    QObject::connect(&velnor.engine(), &QQmlEngine::warnings, &app, [](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            s_warnings.append(error.toString());
    });
    if (velnor.createWindow()) {
        QTimer::singleShot(1000, &app, &QCoreApplication::quit);
        app.exec();
    } else {
        s_warnings.append(u"the window did not load"_s);
    }
    qInstallMessageHandler(s_previousHandler);
    if (!s_warnings.isEmpty()) {
        qCritical("self-test failed with %lld warning(s)", static_cast<long long>(s_warnings.size()));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    StartTrace::mark("main");
    // "Add a Task" runs without the window, the store or the single-instance name, and may
    // run without a display.
    if (AddTaskCommand::isRequested(argc, argv))
        return AddTaskCommand::run(argc, argv);
    // Asks the running instance over the session bus: needs no display either.
    if (QuitCommand::isRequested(argc, argv))
        return QuitCommand::run(argc, argv);
    // What the launcher gave this launch to pass the focus on, read before the platform takes it.
    const QVariantMap launchPlatformData = SingleInstance::launchPlatformData(QProcessEnvironment::systemEnvironment());
    if (const auto status = CommandLine::handleBeforeApplication(
            CommandLine::arguments(argc, argv), QProcessEnvironment::systemEnvironment()))
        return *status;
    const bool selfTest = hasArgument(argc, argv, "--self-test");
    if (selfTest)
        qputenv("QT_QPA_PLATFORM", "offscreen");

    CommandLine::watchApplicationStart();
    QGuiApplication app(argc, argv);
    CommandLine::applicationStarted();
    StartTrace::mark("application");
    // The font configuration is read on a worker while this thread loads the window, rather than
    // when the first text is laid out.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
    QGuiApplication::setApplicationName(u"Velnor"_s);
    QGuiApplication::setOrganizationName(u"Velnor"_s);
    QGuiApplication::setApplicationDisplayName(u"Velnor"_s);
    QGuiApplication::setDesktopFileName(u"velnor"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Velnor, a local-first task manager."_s);
    parser.addHelpOption();
    const QCommandLineOption selfTestOption(
        u"self-test"_s, u"Load the interface offscreen and exit: 0 without warnings."_s);
    parser.addOption(selfTestOption);
    parser.addOption(QCommandLineOption(AddTaskCommand::option.sliced(2).toString(),
        u"Add the task TEXT (asked for when missing) without opening the window."_s));
    const QCommandLineOption backgroundOption(Autostart::backgroundOption.sliced(2).toString(),
        u"Start without a window (as at login); later launches open one."_s);
    parser.addOption(backgroundOption);
    parser.addOption(QCommandLineOption(
        QuitCommand::option.sliced(2).toString(), u"End the Velnor that is running, after it has saved."_s));
    parser.addPositionalArgument(u"urls"_s, u"velnor:// URLs to open."_s, u"[urls...]"_s);
    parser.process(app);
    if (selfTest)
        return runSelfTest(app);
    // Before anything writes them: window places and view choices are the user's alone.
    PrivateFiles::prepareApplicationSettings();
    const QStringList urls = parser.positionalArguments();
    const bool background = parser.isSet(backgroundOption);

    SingleInstance instance;
    instance.setActions(VelnorApp::actionNames());
    switch (instance.claim()) {
    case SingleInstance::Role::Secondary:
        // A start at login finds Velnor running already: it has nothing to show.
        if (background && urls.isEmpty())
            return 0;
        if (!instance.forward(urls, launchPlatformData)) {
            qCritical("Velnor is running but did not answer: %s", qPrintable(instance.errorText()));
            return 1;
        }
        return 0;
    case SingleInstance::Role::Standalone:
        qWarning("Velnor runs without the session bus (%s): later launches start their own instance.",
            qPrintable(instance.errorText()));
        break;
    case SingleInstance::Role::Primary:
    case SingleInstance::Role::Undecided:
        break;
    }

    // The snapshot decodes on workers while the window is made. Not before the claim: a second
    // launch only hands its request over and exits, and would wait for a decode it never uses.
    SnapshotAhead::start(AppGroup::containerURL());
    DesktopAppearance appearance(Theme::instance());
    appearance.start();
    // Watching from the first key: a window's first ring may be asked for after it.
    InputMode::instance();

    NotificationCenter notifications;
    auto reminders = std::make_shared<ReminderScheduler>(&notifications);
    auto push = std::make_shared<DesktopPushRegistrar>(&notifications);
    StoreOptions storeOptions;
    storeOptions.reminders = reminders;
    storeOptions.push = push;
    Store::setSharedOptions(std::move(storeOptions));
    OnboardingController::Services onboardingServices;
    onboardingServices.notifications = &notifications;
    onboardingServices.push = push;
    OnboardingController::setDefaultServices(std::move(onboardingServices));
    NotificationAccess::setDefaults({&notifications, push});

    // Velnor starts at login while a user is signed in, so that the reminders show after a restart.
    Autostart autostart;
    VelnorApp::Services services;
    services.store = Store::shared();
    services.router = Router::shared();
    services.notifications = &notifications;
    services.reminders = reminders.get();
    services.responder = NotificationHandler::shared();
    services.push = push;
    services.autostart = &autostart;
    VelnorApp velnor(std::move(services));
    notifications.start();
    velnor.answer(instance);

    // The snapshot is decoded on pool threads, each allocating in its own malloc arena; what the
    // decoding freed there stays resident until it is handed back. Once, a second after the load,
    // when the first rows are drawn and what their making freed is let go too (1–3 MB more handed
    // back than right at the load), on a worker: the trim walks every arena.
    QObject::connect(Store::shared(), &Store::phaseChanged, Store::shared(), [trimmed = false]() mutable {
        if (trimmed || Store::shared()->phase() != Store::Phase::Ready)
            return;
        trimmed = true;
        QTimer::singleShot(
            std::chrono::seconds(1), [] { QThreadPool::globalInstance()->start([] { malloc_trim(0); }); });
    });
    if (StartTrace::enabled()) {
        // The views follow the phase before any other receiver: the main view is made by now.
        QObject::connect(Store::shared(), &Store::phaseChanged, [] {
            if (Store::shared()->phase() == Store::Phase::Ready)
                StartTrace::mark("main-view");
        });
    }
    if (background) {
        // No window until one is asked for; URLs given anyway ask for one.
        velnor.startInBackground();
        if (!urls.isEmpty())
            velnor.open(urls);
    } else {
        QQuickWindow* window = velnor.openWindow(VelnorApp::Showing::OnceStarted);
        if (!window)
            return 1;
        StartTrace::watch(window);
        for (const QString& url : urls)
            velnor.openUrl(url);
    }

    // Logging out of the desktop ends the app as its own quit does (and as Ctrl+Q, the launcher's
    // "Quit" and `velnor --quit` do), so the last edits are saved.
    QuitSignals quitSignals;
    const int status = app.exec();
    // The last edits, those the windows still hold included, reach the snapshot file before the
    // process ends.
    velnor.shutDown();
    return status;
}
