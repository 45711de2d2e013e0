// velnor-gallery: every component of the design system on one page, and the main screens on pages of
// their own (--page), in the desktop's appearance (or VELNOR_APPEARANCE). With --screenshot FILE it saves the window
// once it has settled and quits. Pages that show a signed-in user (MainWindow, Detail*) read the store's content from a
// fixture file (--fixture, by default tests/data/main-window-tasks.json, and tests/data/detail-gallery.json for the
// task detail's parts) and freeze the clock at the fixture's "now".

#include "account/notificationaccess.h"
#include "api/appgroup.h"
#include "app/gallery/galleryscenes.h"
#include "capture/dictationsheetcontroller.h"
#include "design/desktopappearance.h"
#include "design/imagememory.h"
#include "design/theme.h"
#include "model/environment.h"
#include "platform/remindersstore.h"
#include "store/snapshot.h"
#include "store/store.h"

#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>
#include <memory>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

namespace {

using namespace GalleryScenes;
// A photo-like image already in the cache, so the thumbnails show the first-frame path.
QImage samplePhoto()
{
    QImage image(360, 270, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 270);
    sky.setColorAt(0, QColor(0x6f, 0xa8, 0xdc));
    sky.setColorAt(1, QColor(0xf4, 0xd0, 0x9c));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xe3, 0x8a));
    painter.drawEllipse(QPointF(250, 95), 38, 38);
    painter.setBrush(QColor(0x3c, 0x5a, 0x46));
    painter.drawPolygon(QPolygonF({QPointF(0, 270), QPointF(120, 140), QPointF(220, 270)}));
    painter.setBrush(QColor(0x2a, 0x44, 0x36));
    painter.drawPolygon(QPolygonF({QPointF(140, 270), QPointF(270, 160), QPointF(360, 230), QPointF(360, 270)}));
    return image;
}

// A microphone hearing someone speak: a tone whose loudness rises and falls, block by block.
class GalleryMicrophone : public AudioInput
{
public:
    GalleryMicrophone()
    {
        m_timer.setInterval(64);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Q_EMIT samples(nextBlock()); });
    }
    StartResult start() override
    {
        m_timer.start();
        return StartResult::Started;
    }
    void stop() override { m_timer.stop(); }
    bool isRunning() const override { return m_timer.isActive(); }

private:
    QByteArray nextBlock()
    {
        QByteArray block(blockBytes, Qt::Uninitialized);
        auto* values = reinterpret_cast<qint16*>(block.data());
        const double loudness = 0.05 + 0.035 * std::sin(m_blocks++ * 0.9);
        for (int i = 0; i < blockFrames; ++i)
            values[i] = qint16(loudness * 32767 * std::sin(i * 2 * M_PI * 220 / sampleRate));
        return block;
    }

    QTimer m_timer;
    int m_blocks = 0;
};

// A recogniser that hears one sentence, a word at a time.
class GalleryRecognizer : public Recognizer
{
public:
    GalleryRecognizer()
    {
        m_timer.setInterval(60);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_heard < m_words.size())
                Q_EMIT partial(m_words.mid(0, ++m_heard).join(u' '));
        });
    }
    QCoro::Task<bool> prepare(QString localeName) override { co_return localeName == u"en-US"_s; }
    void begin() override
    {
        m_heard = 0;
        m_timer.start();
    }
    void feed(const QByteArray&) override { }
    QString finish() override
    {
        m_timer.stop();
        return m_words.join(u' ');
    }

private:
    const QStringList m_words{u"call"_s, u"the"_s, u"bank"_s, u"tomorrow"_s, u"at"_s, u"nine"_s, u"am"_s};
    qsizetype m_heard = 0;
    QTimer m_timer;
};

bool isDictationPage(const QString& page)
{
    return page.startsWith(u"Dictation"_s);
}

// The dictation pages hear a scripted sentence, and what they add stays in a throw-away container.
void stageDictation(const QTemporaryDir& container)
{
    AppGroup::setContainerOverride(container.path());
    AppGroup::setKeychainOverride(std::make_shared<ClosedKeychain>());
    DictationSheetController::setVoiceFactory([] {
        VoiceCapture::Parts parts;
        parts.input = std::make_unique<GalleryMicrophone>();
        parts.recognizer = std::make_unique<GalleryRecognizer>();
        return std::make_unique<VoiceCapture>(std::move(parts));
    });
}

// The settings pages: the owner with Gmail and Slack connected and notifications on, or one of
// the owner's assistants.
void prepareSettings(const QString& page, NotificationCenter* allowing)
{
    if (page == u"SettingsAssistant") {
        signInAssistant();
        return;
    }
    NotificationAccess::setDefaults({allowing, nullptr});
    connectAccounts();
}

QString defaultFixture(const QString& page)
{
    const QString relative = page.startsWith(u"Detail") ? u"tests/data/detail-gallery.json"_s
        : page.startsWith(u"Notifications")             ? u"tests/data/notifications-gallery.json"_s
                                                        : u"tests/data/main-window-tasks.json"_s;
    // From the checkout (how scripts/screenshots runs it), or from a build folder inside it.
    for (const QString& base : QStringList{QDir::currentPath(), QCoreApplication::applicationDirPath() + u"/../.."_s}) {
        const QString candidate = QDir(base).filePath(relative);
        if (QFile::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return relative;
}

// Fills the shared store from a snapshot-shaped fixture and pins the clock and time zone to the
// fixture's "now" and "timeZone", so that its dates read the same on every run.
std::unique_ptr<Environment::Pin> fillStore(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("velnor-gallery: cannot read the fixture %s", qPrintable(path));
        return nullptr;
    }
    try {
        const Json document = JsonCodec::parse(file.readAll());
        const auto now
            = QDateTime::fromString(QString::fromStdString(document.value("now", std::string())), Qt::ISODate);
        const QTimeZone zone(QByteArray::fromStdString(document.value("timeZone", std::string("UTC"))));
        auto pin = std::make_unique<Environment::Pin>(now.isValid() ? now : QDateTime::currentDateTimeUtc(),
            zone.isValid() ? zone : QTimeZone(QTimeZone::systemTimeZoneId()));
        const StoreSnapshot snapshot = StoreSnapshot::fromJson(document);
        Store* store = Store::shared();
        store->setClock(Environment::now());
        store->setMe(snapshot.me);
        store->setMembers(snapshot.members);
        store->setTasks(snapshot.tasks);
        store->setComments(snapshot.comments);
        store->setNotifications(snapshot.notifications.value_or(QHash<QString, AppNotification>()));
        store->setPhase(Store::Phase::Ready);
        return pin;
    } catch (const std::exception& error) {
        qWarning("velnor-gallery: the fixture %s does not read: %s", qPrintable(path), error.what());
        return nullptr;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    app.setApplicationName(u"velnor-gallery"_s);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshot(u"screenshot"_s, u"Save the settled window to <file> and quit."_s, u"file"_s);
    parser.addOption(screenshot);
    const QCommandLineOption page(u"page"_s, u"Show the page <name> (default: Gallery)."_s, u"name"_s, u"Gallery"_s);
    parser.addOption(page);
    const QCommandLineOption fixture(
        u"fixture"_s, u"Fill the store from the snapshot-shaped <file> (pages with a signed-in user)."_s, u"file"_s);
    parser.addOption(fixture);
    parser.process(app);

    std::unique_ptr<Environment::Pin> pinned;
    if (needsStore(parser.value(page)) || parser.isSet(fixture)) {
        pinned = fillStore(parser.isSet(fixture) ? parser.value(fixture) : defaultFixture(parser.value(page)));
        if (!pinned)
            return 1;
    }

    QTemporaryDir dictationContainer;
    if (isDictationPage(parser.value(page)))
        stageDictation(dictationContainer);
    AllowingNotifications allowing;
    if (parser.value(page).startsWith(u"Settings"_s))
        prepareSettings(parser.value(page), &allowing);
    if (parser.value(page) == u"DetailAssistant")
        signInAssistant();
    stageFooter(parser.value(page));
    if (parser.value(page) == u"SettingsSignOutDiskFull")
        stageUnsavedChanges();
    if (parser.value(page) == u"StartWaitingForServer") {
        // The first-run flow counts as done in a settings file of the gallery's own.
        QStandardPaths::setTestModeEnabled(true);
        stageStartWaitingForServer();
    }
    if (parser.value(page) == u"ImportReminders")
        RemindersStore::setSharedOverride(std::make_shared<SampleReminders>());

    DesktopAppearance desktop(Theme::instance());
    desktop.start();

    ImageMemory::shared().insert(QUrl(u"https://images.example.com/gallery/photo.jpg"_s), samplePhoto());

    QQmlApplicationEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    engine.load(QUrl(u"qrc:/gallery/"_s + parser.value(page) + u".qml"_s));
    if (engine.rootObjects().isEmpty())
        return 1;

    if (parser.isSet(screenshot)) {
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
        if (!window)
            return 1;
        const QString file = parser.value(screenshot);
        // Long enough for the first frames and every entry animation to settle.
        QTimer::singleShot(1500, window, [window, file] {
            const QImage image = window->grabWindow();
            QCoreApplication::exit(image.save(file) ? 0 : 2);
        });
    }
    return app.exec();
}
