// velnor-gallery: every component of the design system on one page, and the main screens on pages of
// their own (--page), in the desktop's appearance (or VELNOR_APPEARANCE). With --screenshot FILE it saves the window
// once it has settled and quits.

#include "app/desktopappearance.h"
#include "app/imagememory.h"
#include "app/theme.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

namespace {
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
    parser.process(app);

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
