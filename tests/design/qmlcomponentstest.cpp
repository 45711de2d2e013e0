// test-labels: qml
#include "design/emptycircleface.h"
#include "design/theme.h"
#include "model/environment.h"
#include "testlib/qmlharness.h"

#include <QQmlContext>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cmath>

// Builds QML components from short snippets, shows many of them in a window, drives them with
// synthetic mouse and key events, and checks properties, pixels and recorded actions. The snippets
// go through create(), which needs the harness that init() makes anew for each test row.
// Theme::instance() and the probe outlive a row, so init() puts both back to a known state first.
// Many tests end by checking that QML gave no warnings, which has to come last to cover all that
// the test did. The static import of the plugin is what lets a snippet's "import Velnor" find the
// module.
Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;

// Records the actions the components run, as QML sees them through `probe`.
class Probe : public QObject
{
    Q_OBJECT

public:
    // Must stay invokable: snippets bind it as a component's action, and a plain member function
    // could not be reached from QML.
    Q_INVOKABLE void hit(const QString& name) { hits.append(name); }
    // Kept in call order, so a test can check both how often an action ran and in what sequence.
    QStringList hits;
};

// Qt Test runs the private slots: one whose name ends in _data fills the table for the slot of the
// same name, and init() and cleanup() run around every row of it, not just once per slot.
class QmlComponentsTest : public QObject
{
    Q_OBJECT

private:
    // Made once in initTestCase() and held until the test object goes, so all rows run under the
    // same pin.
    std::unique_ptr<Environment::Pin> m_pin;
    std::unique_ptr<QmlHarness> m_qml;
    // Handed to QML by address and not owned by it. It is a member of the test object so that
    // actions which fire late still find it alive.
    Probe m_probe;

    QQuickItem* create(const QByteArray& body)
    {
        return m_qml->create("import QtQuick\nimport QtQuick.Layouts\nimport Velnor\n" + body);
    }

    // The object behind an item's `Accessible.*` attached properties.
    static QObject* accessibleOf(QQuickItem* item)
    {
        // An attached object is a direct QObject child of the item it is attached to, so a deeper
        // search could return that of a nested control. Its class is private to Qt Quick and can
        // only be recognised by name.
        for (QObject* child : item->findChildren<QObject*>(Qt::FindDirectChildrenOnly))
            if (child->inherits("QQuickAccessibleAttached"))
                return child;
        return nullptr;
    }

    // The item and every item below it in the visual tree, depth first.
    static QList<QQuickItem*> allItems(QQuickItem* root)
    {
        // Follows visual children, not QObject children, because the two trees can differ in QML.
        // Siblings keep their order, which segmentedPicker() relies on to index the segments.
        QList<QQuickItem*> items{root};
        for (QQuickItem* child : root->childItems())
            items += allItems(child);
        return items;
    }

    static QPoint centre(QQuickItem* item)
    {
        // Mouse events take whole window coordinates, so the middle is mapped to the scene and
        // rounded. An item of 80 by 34 with its corner at (50, 50) in the scene gives (90, 67).
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // On this date Paris is still on winter time, so 09:30 UTC is 10:30 there.
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
        // As on a desktop: controls follow the pointer (the offscreen platform says they do not).
        QGuiApplication::styleHints()->setUseHoverEffects(true);
    }

    void init()
    {
        // The theme is shared by the whole process and several tests leave it dark; without this,
        // expected light colours would depend on the order of the tests.
        Theme::instance()->setAppearance(Theme::Appearance::Light);
        m_probe.hits.clear();
        m_qml = std::make_unique<QmlHarness>();
        // Has to be set before a snippet is created, because bindings such as probe.hit.bind(...)
        // look up the name as the component is built.
        m_qml->engine().rootContext()->setContextProperty(u"probe"_s, &m_probe);
    }

    // Runs even after a failed check, so the harness of one row is gone before init() builds the
    // next.
    void cleanup() { m_qml.reset(); }

    // Each row is a complete root object. Components with states that draw differently, such as
    // busy, done or untitled, get a row for each, because a warning may come from one branch only.
    void loadsWithoutWarnings_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("PorcelainCard") << QByteArray(
            "PorcelainCard { width: 200; height: 80; radius: 22; tint: Theme.Cool }");
        QTest::newRow("PorcelainCard warm") << QByteArray("PorcelainCard { width: 200; height: 80; warm: true }");
        QTest::newRow("Well") << QByteArray("Well { width: 200; height: 40; radius: 16 }");
        QTest::newRow("IconTile") << QByteArray("IconTile { symbol: \"bell.fill\"; color: Theme.flag; size: 28 }");
        QTest::newRow("GlassCircle") << QByteArray("GlassCircle { width: 34; height: 34 }");
        QTest::newRow("GlassCapsule") << QByteArray("GlassCapsule { width: 90; height: 34 }");
        QTest::newRow("AccentGlassCircle") << QByteArray("AccentGlassCircle { width: 34; height: 34 }");
        QTest::newRow("AccentGlassCapsule") << QByteArray("AccentGlassCapsule { width: 120; height: 40 }");
        QTest::newRow("GlassShape rounded") << QByteArray("GlassShape { width: 300; height: 56; radius: 18 }");
        QTest::newRow("PressStyle") << QByteArray("PressStyle { contentItem: Text { text: \"Press\" } }");
        QTest::newRow("MetaChip") << QByteArray(
            "MetaChip { symbol: \"calendar\"; text: \"Today\"; tone: MetaChip.Soon }");
        QTest::newRow("MetaChip dot") << QByteArray("MetaChip { dot: Theme.work; text: \"Work\" }");
        QTest::newRow("PorcelainToggleStyle")
            << QByteArray("PorcelainToggleStyle { width: 300; text: \"Remind me\"; checked: true }");
        QTest::newRow("PorcelainSegmented")
            << QByteArray("PorcelainSegmented { options: [\"week\", \"month\"]; selection: \"week\" }");
        QTest::newRow("CompletionButton") << QByteArray("CompletionButton { size: 24 }");
        QTest::newRow("CompletionButton done") << QByteArray("CompletionButton { size: 28; done: true }");
        QTest::newRow("SheetFrame") << QByteArray(
            "SheetFrame { width: 600; height: 400; title: \"Your day\"; maxWidth: 640\n"
            "  actions: [ HeaderButton { symbol: \"arrow.clockwise\"; label: \"Refresh\" } ]\n"
            "  Text { text: \"Body\" } }");
        QTest::newRow("SheetFrame untitled") << QByteArray("SheetFrame { width: 600; height: 400; maxWidth: 680 }");
        QTest::newRow("HeaderButton busy")
            << QByteArray("HeaderButton { symbol: \"info.circle\"; label: \"Details\"; busy: true }");
        // The parentheses make the braces an object value; without them QML would read a block of
        // statements.
        QTest::newRow("LinkThumbnail") << QByteArray(
            "LinkThumbnail { size: 52; link: ({ kind: \"youtube\", siteName: \"YouTube\" }) }");
        QTest::newRow("LinkThumbnail without link") << QByteArray("LinkThumbnail { size: 60 }");
        // A picture that cannot be loaded must be handled quietly, as the test accepts no warning
        // here either.
        QTest::newRow("RemoteImage") << QByteArray(
            "RemoteImage { width: 60; height: 60; url: \"file:///nothing.png\" }");
        QTest::newRow("SymbolImage") << QByteArray("SymbolImage { name: \"sun.max\"; size: 13 }");
        QTest::newRow("SymbolImage slashed") << QByteArray("SymbolImage { name: \"flag.slash\"; size: 13 }");
        // A name with no symbol behind it must still give an item and no warning.
        QTest::newRow("SymbolImage unknown") << QByteArray("SymbolImage { name: \"no.such.symbol\" }");
        QTest::newRow("Spinner") << QByteArray("Spinner {}");
        QTest::newRow("CanvasBackground") << QByteArray("CanvasBackground { width: 100; height: 100 }");
        QTest::newRow("LogoImage Gmail") << QByteArray("LogoImage { name: \"GmailLogo\"; width: 15; height: 15 }");
        QTest::newRow("LogoImage Slack") << QByteArray("LogoImage { name: \"SlackLogo\"; width: 15; height: 15 }");
        // The springs are animations and do nothing alone, so each is put to work in a Behavior. A
        // property takes only one Behavior, hence four different properties.
        QTest::newRow("springs") << QByteArray(
            "Item { x: 1; y: 1; scale: 1; rotation: 0\n"
            "  Behavior on x { ContentSpring {} } Behavior on y { PressSpring {} }\n"
            "  Behavior on scale { SwitchSpring {} } Behavior on rotation { FaceSpring {} } }");
    }

    // Passes through both appearances: init() has set light, and the switch to dark makes the
    // colour bindings run again while the component is on screen.
    void loadsWithoutWarnings()
    {
        QFETCH(QByteArray, body);
        QQuickItem* item = create(body);
        QVERIFY2(item, qPrintable(QmlHarness::warnings().join(u'\n')));
        QVERIFY(m_qml->show());
        // Runs the event loop, so that warnings from the first frame, timers or late loading
        // arrive before the final check. The second wait does the same for dark.
        QTest::qWait(50);
        Theme::instance()->setAppearance(Theme::Appearance::Dark);
        QTest::qWait(50);
        VERIFY_NO_QML_WARNINGS();
    }

    // The provider mark is drawn as an Image of its file was: at 64 pixels, fitted, centred and
    // smoothed; a mark without a name draws nothing.
    void logoDrawsLikeAnImageOfItsFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::newRow("Gmail, sidebar size") << u"GmailLogo"_s << 15;
        QTest::newRow("Slack, sidebar size") << u"SlackLogo"_s << 15;
        QTest::newRow("Gmail, large") << u"GmailLogo"_s << 32;
        // Size 0 marks the box that is not square: the test then uses 30 by 18, which shows
        // whether the mark keeps its proportions.
        QTest::newRow("Slack, not square") << u"SlackLogo"_s << 0;
    }

    // Draws the mark, the reference Image and a nameless mark in one window, at x 0, 50 and 90,
    // and compares them within a single grab, so that scale and rendering are the same for all
    // three.
    void logoDrawsLikeAnImageOfItsFile()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        const bool square = size > 0;
        const QString box = square ? u"width: %1; height: %1"_s.arg(size) : u"width: 30; height: 18"_s;
        QQuickItem* item = create(u"Rectangle { width: 120; height: 40; color: \"white\"\n"
                                  "  LogoImage { name: \"%1\"; %2 }\n"
                                  "  Image { x: 50; source: \"qrc:/qt/qml/Velnor/assets/%1.svg\"; %2\n"
                                  "    sourceSize: Qt.size(64, 64); fillMode: Image.PreserveAspectFit; smooth: true }\n"
                                  "  LogoImage { x: 90; width: 20; height: 20; name: \"\" } }"_s.arg(name, box)
                                      .toUtf8());
        QVERIFY2(item, qPrintable(QmlHarness::warnings().join(u'\n')));
        QVERIFY(m_qml->show());
        QTest::qWait(50);
        // A fixed pixel format makes the values directly comparable with qRgb(), whatever format
        // the grab came in.
        const QImage shot = m_qml->window().grabWindow().convertToFormat(QImage::Format_ARGB32);
        // The grab is in device pixels while the snippet is in logical ones. At a ratio of 2, a
        // mark of size 15 covers 30 pixels and the reference starts at x 100.
        const qreal dpr = shot.devicePixelRatio();
        const QRect area = QRectF(0, 0, square ? size : 30, square ? size : 18).toAlignedRect();
        // The largest difference found in any one colour channel, not an average, so a single
        // wrong pixel is enough to fail.
        int worst = 0;
        // Counts the pixels of the mark that are not the white background.
        int inked = 0;
        for (int y = 0; y < int(area.height() * dpr); ++y) {
            for (int x = 0; x < int(area.width() * dpr); ++x) {
                const QRgb logo = shot.pixel(x, y);
                const QRgb image = shot.pixel(x + int(50 * dpr), y);
                worst = std::max({worst, qAbs(qRed(logo) - qRed(image)), qAbs(qGreen(logo) - qGreen(image)),
                    qAbs(qBlue(logo) - qBlue(image))});
                inked += logo != qRgb(255, 255, 255) ? 1 : 0;
            }
        }
        // Two empty areas would match perfectly, so at least a tenth of the box must be drawn. At
        // size 15 and ratio 1 the limit is 225 / 10 = 22.5, so 23 pixels pass.
        QVERIFY2(inked > area.width() * area.height() * dpr * dpr / 10, qPrintable(QString::number(inked)));
        // Allows two steps of 255 per channel for rounding between the two ways of drawing.
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
        // The area of the nameless mark, x 90 to 110. The widest reference, 32 from x 50, ends at
        // 82, so nothing else can colour it.
        for (int y = 0; y < int(20 * dpr); ++y)
            for (int x = int(90 * dpr); x < int(110 * dpr); ++x)
                QCOMPARE(shot.pixel(x, y), qRgb(255, 255, 255));
        VERIFY_NO_QML_WARNINGS();
    }

    // The leading padding is 9 for text alone and 7 as soon as a dot or symbol stands in front.
    // Having both does not reduce it further.
    void chipPadding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qreal>("leading");
        QTest::newRow("text only") << QByteArray("MetaChip { text: \"3 comments\" }") << 9.0;
        QTest::newRow("dot") << QByteArray("MetaChip { dot: Theme.work; text: \"Work\" }") << 7.0;
        QTest::newRow("symbol") << QByteArray("MetaChip { symbol: \"repeat\"; text: \"Weekly\" }") << 7.0;
        QTest::newRow("dot and symbol") << QByteArray("MetaChip { dot: \"red\"; symbol: \"bell\"; text: \"9:00\" }")
                                        << 7.0;
    }

    // The other three sides are the same in every row, so only the leading one comes from the
    // table. No window is needed to read the paddings.
    void chipPadding()
    {
        QFETCH(QByteArray, body);
        QFETCH(qreal, leading);
        QQuickItem* chip = create(body);
        QVERIFY(chip);
        QCOMPARE(chip->property("leftPadding").toReal(), leading);
        QCOMPARE(chip->property("rightPadding").toReal(), 9.0);
        QCOMPARE(chip->property("topPadding").toReal(), 3.0);
        QCOMPARE(chip->property("bottomPadding").toReal(), 3.0);
        VERIFY_NO_QML_WARNINGS();
    }

    // Compares heights instead of naming a number: wrapped text would make the long chip taller
    // than the short one, whatever the font.
    void chipTextStaysOnOneLine()
    {
        QQuickItem* shortChip = create("MetaChip { text: \"Today\" }");
        QQuickItem* longChip = create(
            "MetaChip { width: 60; text: \"A very long chip text that would wrap in any narrow row of the list\" }");
        QVERIFY(shortChip && longChip);
        QCOMPARE(longChip->implicitHeight(), shortChip->implicitHeight());
        // Though the chip is set to 60 wide, its implicit width must still report the whole text,
        // which a layout needs to know.
        QVERIFY(longChip->implicitWidth() > 300);
    }

    // The snippet's `faded` takes Theme.appearance as an argument, which makes the binding depend
    // on it and run again on a change. The dark colour comes before the light one: light must give
    // #E4E7EE, dark #111115. Bindings update at once, so no wait is needed.
    void coloursFollowTheAppearance()
    {
        QQuickItem* item = create(
            "Rectangle { property color faded: Theme.dynamicColor(Theme.appearance, \"#111115\", \"#E4E7EE\")\n"
            "  color: Theme.ink }");
        QVERIFY(item);
        QCOMPARE(item->property("color").value<QColor>(), QColor(u"#1C1F26"_s));
        QCOMPARE(item->property("faded").value<QColor>(), QColor(u"#E4E7EE"_s));
        Theme::instance()->setAppearance(Theme::Appearance::Dark);
        QCOMPARE(item->property("color").value<QColor>(), QColor(u"#F2F1EF"_s));
        QCOMPARE(item->property("faded").value<QColor>(), QColor(u"#111115"_s));
        VERIFY_NO_QML_WARNINGS();
    }

    // The warm flag counts only while no tint is set.
    void cardTintWinsOverWarm_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QColor>("top");
        QTest::newRow("cool and warm") << QByteArray("PorcelainCard { tint: Theme.Cool; warm: true }")
                                       << QColor(u"#F8FAFF"_s);
        QTest::newRow("warm, no tint") << QByteArray("PorcelainCard { warm: true }") << QColor(u"#FDF9F4"_s);
        // A plain tint is not the same as no tint: it is a choice too, and so turns warm off.
        QTest::newRow("plain") << QByteArray("PorcelainCard { tint: Theme.Plain; warm: true }") << QColor(u"#FFFFFF"_s);
        QTest::newRow("nothing") << QByteArray("PorcelainCard {}") << QColor(u"#FFFFFF"_s);
    }

    void cardTintWinsOverWarm()
    {
        QFETCH(QByteArray, body);
        QFETCH(QColor, top);
        QQuickItem* card = create(body);
        QVERIFY(card);
        // Read from the component's own property, so nothing has to be drawn. The list holds two
        // stops and the first, the top, tells the cases apart.
        const QVariantList colors = card->property("gradientColors").toList();
        QCOMPARE(colors.size(), 2);
        QCOMPARE(colors.at(0).value<QColor>(), top);
    }

    // Clicks the same point twice, busy and then not. The second click arriving proves that the
    // point is right and that the first was ignored, not missed.
    void headerButtonBusyIgnoresClicks()
    {
        QQuickItem* button = create("HeaderButton { symbol: \"arrow.clockwise\"; label: \"Refresh\"; busy: true }");
        QVERIFY(button);
        QVERIFY(m_qml->show());
        // The signal is named as text because the item is known here only as a QQuickItem, which
        // does not declare it.
        QSignalSpy clicked(button, SIGNAL(clicked()));
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre(button));
        QCOMPARE(clicked.count(), 0);
        // While busy the button must still have its name for a screen reader.
        QObject* accessible = accessibleOf(button);
        QVERIFY(accessible);
        QCOMPARE(accessible->property("name").toString(), u"Refresh"_s);

        button->setProperty("busy", false);
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre(button));
        QCOMPARE(clicked.count(), 1);
        VERIFY_NO_QML_WARNINGS();
    }

    // A control's help shows on the app's tooltip once the pointer has rested on it for the
    // hover delay, and goes as the pointer leaves; a busy header button, whose button no longer
    // reports hovering, still shows its label; no text, no tooltip.
    void hintShowsTheAppTooltip_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("help");
        QTest::newRow("a control's help")
            << QByteArray("PressStyle { x: 100; y: 100; width: 40; height: 40; Hint { text: \"Flag\" } }") << u"Flag"_s;
        QTest::newRow("a busy header button") << QByteArray(
            "HeaderButton { x: 100; y: 100; symbol: \"arrow.clockwise\"; label: \"Refresh\"; busy: true }")
                                              << u"Refresh"_s;
        // The expected help is a null string, which compares equal to an empty one.
        QTest::newRow("no text") << QByteArray(
            "PressStyle { x: 100; y: 100; width: 40; height: 40; Hint { text: \"\" } }")
                                 << QString();
    }

    void hintShowsTheAppTooltip()
    {
        QFETCH(QByteArray, control);
        QFETCH(QString, help);
        QQuickItem* button = create(control);
        QVERIFY(button);
        QVERIFY(m_qml->show());
        QQuickWindow* window = &m_qml->window();
        QTest::mouseMove(window, centre(button));
        // Must stay shorter than the hover delay, or the check below would meet a tooltip that is
        // rightly there.
        QTest::qWait(200);
        QVERIFY2(!QmlHarness::shownToolTip(window), "not before the hover delay");
        QCOMPARE(QmlHarness::helpShownAt(window, centre(button), QPoint(10, 10)), help);
        VERIFY_NO_QML_WARNINGS();
    }

    void sheetFrameClosesOnEscapeAndCloseButton()
    {
        QQuickItem* frame = create("SheetFrame { width: 600; height: 400; title: \"Review\"; maxWidth: 640 }");
        QVERIFY(frame);
        QVERIFY(m_qml->show());
        // The frame only asks to be dismissed and stays open, so one spy can count both ways of
        // closing in turn: 1 after Escape, 2 after the click.
        QSignalSpy dismissed(frame, SIGNAL(dismissRequested()));
        // Key events go to the item with active focus, so without this Escape might not reach the
        // frame.
        frame->forceActiveFocus();
        QTest::keyClick(&m_qml->window(), Qt::Key_Escape);
        QCOMPARE(dismissed.count(), 1);

        // The close button is the last 34-point circle of the header row, 22 points from the edge.
        const QPoint close(600 - 22 - 17, 20 + 17);
        // The point works out at (561, 37), where 17 is half of the circle's 34. A change to the
        // header's margins or button size has to be followed there.
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, close);
        QCOMPARE(dismissed.count(), 2);
        VERIFY_NO_QML_WARNINGS();
    }

    // The column is the sheet's width less 22 on each side, but at most maxWidth. So 900 gives
    // 640, 684 gives exactly 684 - 44 = 640, and 500 gives 456.
    void sheetFrameColumnIsBoundedAndCentred_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("columnWidth");
        QTest::newRow("wide sheet") << 900 << 640.0;
        QTest::newRow("exactly max plus margins") << 684 << 640.0;
        QTest::newRow("narrow sheet") << 500 << 456.0;
    }

    void sheetFrameColumnIsBoundedAndCentred()
    {
        QFETCH(int, width);
        QFETCH(qreal, columnWidth);
        QQuickItem* frame
            = create("SheetFrame { height: 400; maxWidth: 640; title: \"Plan my day\"\n"
                     "  Rectangle { objectName: \"body\"; Layout.fillWidth: true; implicitHeight: 40 } }");
        QVERIFY(frame);
        frame->setWidth(width);
        QVERIFY(m_qml->show());
        // The frame's own figure is checked first and then the body's real width, so a failure
        // tells a wrong calculation from a layout that does not follow it.
        QCOMPARE(frame->property("columnWidth").toReal(), columnWidth);
        QQuickItem* body = nullptr;
        for (QQuickItem* item : allItems(frame))
            if (item->objectName() == u"body")
                body = item;
        QVERIFY(body);
        const QPointF origin = body->mapToItem(frame, QPointF(0, 0));
        QCOMPARE(body->width(), columnWidth);
        // The left edge that centring gives: (900 - 640) / 2 = 130 for the wide sheet, and 22, the
        // bare margin, for the other two.
        QCOMPARE(origin.x(), (width - columnWidth) / 2);
    }

    void segmentedPicker()
    {
        QQuickItem* picker = create("PorcelainSegmented { width: 300; options: [\"week\", \"month\", \"semester\"];"
                                    " selection: \"year\" }");
        QVERIFY(picker);
        QVERIFY(m_qml->show());
        QList<QQuickItem*> segments;
        // property() gives an invalid value for a property that does not exist, so isValid() asks
        // whether the item has it, not whether it is true. Having both names is what marks a
        // segment.
        for (QQuickItem* item : allItems(picker))
            if (item->property("selected").isValid() && item->property("modelData").isValid())
                segments.append(item);
        QCOMPARE(segments.size(), 3);
        for (QQuickItem* segment : segments)
            QVERIFY2(!segment->property("selected").toBool(), "a selection outside the options selects nothing");

        // A QML signal parameter of type var appears to C++ as QVariant, and the text must match
        // that signature.
        QSignalSpy activated(picker, SIGNAL(activated(QVariant)));
        // Segments come in the order of the options, so index 1 is "month".
        QQuickItem* month = segments.at(1);
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre(month));
        QCOMPARE(picker->property("selection").toString(), u"month"_s);
        QCOMPARE(activated.count(), 1);
        QVERIFY(month->property("selected").toBool());
        QVERIFY(!segments.at(0)->property("selected").toBool());
        VERIFY_NO_QML_WARNINGS();
    }

    // A label is never shrunk or cut while the control could hold it at its size: segments of
    // short labels give up room to a long one, then the margins narrow, before any label shrinks.
    void segmentLabelsFitWhenThereIsRoom_data()
    {
        // Only the widest row asks for equal segments. False does not ask for unequal ones; it
        // just leaves the check out.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("equalShares");
        const QByteArray progress
            = "options: [\"To do\", \"In progress\", \"Blocked\", \"Done\"]; selection: \"In progress\"";
        const QByteArray tags = "options: [\"Work\", \"Personal\"]; dot: option => \"red\"; selection: \"Personal\"";
        QTest::newRow("four, wide") << "PorcelainSegmented { width: 480; " + progress + " }" << true;
        QTest::newRow("four, the detail at its default width")
            << "PorcelainSegmented { width: 358; " + progress + " }" << false;
        QTest::newRow("four, the detail at its narrowest")
            << "PorcelainSegmented { width: 308; " + progress + " }" << false;
        QTest::newRow("two dotted, capped at 150") << "PorcelainSegmented { width: 150; " + tags + " }" << false;
    }

    void segmentLabelsFitWhenThereIsRoom()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, equalShares);
        QQuickItem* picker = create(body);
        QVERIFY2(picker, qPrintable(QmlHarness::warnings().join(u'\n')));
        QVERIFY(m_qml->show());
        QList<QQuickItem*> labels;
        QList<QQuickItem*> segments;
        for (QQuickItem* item : allItems(picker)) {
            // Hidden texts are left out, as their width says nothing about what the user sees.
            if (item->inherits("QQuickText") && item->isVisible())
                labels.append(item);
            if (item->property("selected").isValid() && item->property("modelData").isValid())
                segments.append(item);
        }
        // With no labels found, the loop below would pass without checking anything.
        QVERIFY(!labels.isEmpty());
        // The implicit width is what the text needs at its set size, so a label narrower than that
        // has been cut or squeezed.
        for (QQuickItem* label : labels)
            QVERIFY2(label->width() >= label->implicitWidth(),
                qPrintable(u"\"%1\" is %2 wide of %3"_s.arg(label->property("text").toString())
                               .arg(label->width())
                               .arg(label->implicitWidth())));
        const QRectF track(0, 0, picker->width(), picker->height());
        // Each segment is mapped into the picker's coordinates and may touch the edges but not
        // pass them, so room for a long label cannot be won by overflowing.
        for (QQuickItem* segment : segments)
            QVERIFY(track.contains(segment->mapRectToItem(picker, QRectF(0, 0, segment->width(), segment->height()))));
        if (equalShares)
            for (QQuickItem* segment : segments)
                QCOMPARE(segment->width(), segments.first()->width());
        VERIFY_NO_QML_WARNINGS();
    }

    void toggleRowTogglesFromItsLabel()
    {
        QQuickItem* toggle = create("PorcelainToggleStyle { width: 320; text: \"Remind me\" }");
        QVERIFY(toggle);
        QVERIFY(m_qml->show());
        QVERIFY(!toggle->property("checked").toBool());
        // Ten points from the left edge lies on the label, far from the switch at the other end.
        QTest::mouseClick(
            &m_qml->window(), Qt::LeftButton, {}, toggle->mapToScene(QPointF(10, toggle->height() / 2)).toPoint());
        QVERIFY(toggle->property("checked").toBool());
        // The knob slides to the trailing end of the 52-point track, 3 points inside it.
        QQuickItem* knob = nullptr;
        // The knob is found by its shape: 26 by 26 within a parent 52 wide. A change to either
        // size makes the search fail, not the toggle.
        for (QQuickItem* item : allItems(toggle))
            if (item->width() == 26 && item->height() == 26 && item->parentItem() && item->parentItem()->width() == 52)
                knob = item;
        QVERIFY(knob);
        // The end position is 52 - 3 - 26 = 23. The knob slides there, so the check is repeated
        // until it is within 0.3.
        QTRY_VERIFY(qAbs(knob->x() - 23) < 0.3);
        // The click in the gap between label and switch toggles too.
        QTest::mouseClick(
            &m_qml->window(), Qt::LeftButton, {}, toggle->mapToScene(QPointF(160, toggle->height() / 2)).toPoint());
        QVERIFY(!toggle->property("checked").toBool());
        VERIFY_NO_QML_WARNINGS();
    }

    void pressedFeedback()
    {
        QQuickItem* button = create("PressStyle { x: 50; y: 50; width: 80; height: 34 }");
        QVERIFY(button);
        QVERIFY(m_qml->show());
        QTest::mousePress(&m_qml->window(), Qt::LeftButton, {}, centre(button));
        // The scale is animated, so the test waits for it to settle while the button is still held
        // down.
        QTRY_VERIFY(qAbs(button->scale() - 0.95) < 0.002);
        // Pressed brightness is -0.03, so adding 0.03 should leave almost nothing.
        QVERIFY(qAbs(button->property("brightness").toReal() + 0.03) < 0.002);
        QTest::mouseRelease(&m_qml->window(), Qt::LeftButton, {}, centre(button));
        QTRY_COMPARE(button->scale(), 1.0);
        QTRY_COMPARE(button->property("brightness").toReal(), 0.0);
        VERIFY_NO_QML_WARNINGS();
    }

    // Tab shows where the keyboard is; a click on the same button shows no ring.
    void focusRingOnlyFromTheKeyboard()
    {
        QQuickItem* button = create("PressStyle { x: 50; y: 50; width: 80; height: 34 }");
        QVERIFY(button);
        QVERIFY(m_qml->show());
        // Keyboard focus needs an active window, so the Tab below is sent only once the window has
        // become active.
        m_qml->window().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_qml->window()));
        QQuickItem* ring = QmlHarness::findItem(button, u"focusRing"_s);
        QVERIFY(ring);
        QVERIFY(!ring->isVisible());
        QTest::keyClick(&m_qml->window(), Qt::Key_Tab);
        QTRY_VERIFY(button->hasActiveFocus());
        QVERIFY(ring->isVisible());
        // Takes away the focus that Tab gave, so the click starts afresh and the ring cannot just
        // be left over.
        button->setFocus(false);
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre(button));
        QVERIFY(!ring->isVisible());
        VERIFY_NO_QML_WARNINGS();
    }

    // The click sets `checking` at once, while the action comes later: not within the first 400
    // ms, but within a further second.
    void completionRunsTheActionAfterTheCheck()
    {
        // bind() fixes both the object and the argument, giving a function that the button can
        // call without knowing either.
        QQuickItem* button
            = create("CompletionButton { x: 40; y: 40; size: 24; action: probe.hit.bind(probe, \"t1\") }");
        QVERIFY(button);
        QVERIFY(m_qml->show());
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre(button));
        QVERIFY(button->property("checking").toBool());
        QTest::qWait(400);
        QVERIFY2(m_probe.hits.isEmpty(), "the action waits for the tick and the burst");
        QTRY_COMPARE_WITH_TIMEOUT(m_probe.hits, QStringList{u"t1"_s}, 1000);
        // The owner did not set done: the face returns to the empty circle.
        QTRY_VERIFY_WITH_TIMEOUT(!button->property("checking").toBool(), 1000);
        VERIFY_NO_QML_WARNINGS();
    }

    void completionIgnoresASecondTapWhileChecking()
    {
        QQuickItem* button
            = create("CompletionButton { x: 40; y: 40; size: 24; action: probe.hit.bind(probe, \"t1\") }");
        QVERIFY(button);
        QVERIFY(m_qml->show());
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre(button));
        QVERIFY(button->property("checking").toBool());
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre(button));
        QTRY_VERIFY_WITH_TIMEOUT(!button->property("checking").toBool(), 1500);
        // A second action started by the second tap could come after the check has ended, so the
        // test waits on before it counts a single hit.
        QTest::qWait(700);
        QCOMPARE(m_probe.hits, QStringList{u"t1"_s});
    }

    // The check settles only after the action ran, and a tap in between does nothing: the owner
    // has just made the task done, and a second change would undo it.
    void completionSettlesAfterTheAction()
    {
        // The action flips `done` instead of setting it, so running twice would show as an open
        // task again. It also records whether `checking` was still on when it ran.
        QQuickItem* button
            = create("CompletionButton { id: b; x: 40; y: 40; size: 24\n"
                     "  action: function() { b.done = !b.done; probe.hit(b.checking ? \"checking\" : \"settled\") } }");
        QVERIFY(button);
        QVERIFY(m_qml->show());
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre(button));
        QTRY_COMPARE_WITH_TIMEOUT(m_probe.hits, QStringList{u"checking"_s}, 1500);
        QVERIFY(button->property("done").toBool());
        QVERIFY(button->property("checking").toBool());
        // Falls between the action and the end of the check, when the task is already done. Taken
        // as a normal tap, it would reopen the task at once.
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre(button));
        QTRY_VERIFY_WITH_TIMEOUT(!button->property("checking").toBool(), 1000);
        QCOMPARE(m_probe.hits, QStringList{u"checking"_s});
        QVERIFY(button->property("done").toBool());

        // Settled on a done task, a tap reopens it at once.
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre(button));
        // Compared without waiting, because on a done task the action runs within the click. The
        // extra parentheses keep the comma in the list from splitting the macro's arguments.
        QCOMPARE(m_probe.hits, (QStringList{u"checking"_s, u"settled"_s}));
        QVERIFY(!button->property("done").toBool());
        VERIFY_NO_QML_WARNINGS();
    }

    // Undoing plays no check and no burst, so the hit is there right after the click and both
    // animation properties are still at rest.
    void completionOnADoneCircleRunsAtOnce()
    {
        QQuickItem* button
            = create("CompletionButton { x: 40; y: 40; size: 24; done: true; action: probe.hit.bind(probe, \"t1\") }");
        QVERIFY(button);
        QVERIFY(m_qml->show());
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre(button));
        QCOMPARE(m_probe.hits, QStringList{u"t1"_s});
        QVERIFY(!button->property("checking").toBool());
        QCOMPARE(button->property("burstProgress").toReal(), 0.0);
    }

    void completionActionOutlivesItsRow()
    {
        // The action is bound to the probe, not to the button, so the call has a living target
        // after the row is deleted.
        QPointer<QQuickItem> button
            = create("CompletionButton { x: 40; y: 40; size: 24; action: probe.hit.bind(probe, \"row-7\") }");
        QVERIFY(button);
        QVERIFY(m_qml->show());
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, centre(button));
        // A list that recomputes destroys the row while the check plays.
        delete button.data();
        QTRY_COMPARE_WITH_TIMEOUT(m_probe.hits, QStringList{u"row-7"_s}, 1500);
        VERIFY_NO_QML_WARNINGS();
    }

    // The distance from the centre decides. 21 is within 22 and hits, 24 is not. The offset (20,
    // 20) lies about 28.3 away and misses, though a square reaching 22 each way would contain it.
    void completionHitArea_data()
    {
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<bool>("hits");
        // Radius of the drawn circle 12; the clickable circle reaches 22 from the centre.
        QTest::newRow("centre") << QPointF(0, 0) << true;
        QTest::newRow("9 points outside, right") << QPointF(21, 0) << true;
        QTest::newRow("9 points outside, below") << QPointF(0, 21) << true;
        QTest::newRow("12 points outside") << QPointF(24, 0) << false;
        QTest::newRow("corner of the square") << QPointF(20, 20) << false;
    }

    void completionHitArea()
    {
        QFETCH(QPointF, offset);
        QFETCH(bool, hits);
        // The circle is created done, so a hit runs the action at once and the count can be read
        // straight after the click.
        QQuickItem* button
            = create("CompletionButton { x: 100; y: 100; size: 24; done: true; action: probe.hit.bind(probe, \"t\") }");
        QVERIFY(button);
        QVERIFY(m_qml->show());
        QTest::mouseClick(&m_qml->window(), Qt::LeftButton, {}, (QPointF(centre(button)) + offset).toPoint());
        QCOMPARE(m_probe.hits.size(), hits ? 1 : 0);
    }

    // An open task's circle must be seen on its card in either appearance: its edge stands out
    // from the card at the contrast asked of a control's outline (3:1), dark included.
    void completionCircleStandsOutOnItsCard_data()
    {
        // The enum travels through the table as an int and is cast back in the test.
        QTest::addColumn<int>("appearance");
        QTest::newRow("dark") << int(Theme::Appearance::Dark);
    }

    void completionCircleStandsOutOnItsCard()
    {
        QFETCH(int, appearance);
        // Set before the button is created, so that its face takes its colours from this
        // appearance from the start.
        Theme::instance()->setAppearance(Theme::Appearance(appearance));
        QQuickItem* button = create("CompletionButton { size: 24 }");
        QVERIFY(button);
        auto* face = qobject_cast<EmptyCircleFace*>(QmlHarness::findItem(button, u"emptyFace"_s));
        QVERIFY(face);
        // Rendered at scale 1, so pixels and points are the same and the columns below can be
        // given in points.
        const QImage picture = face->render(1.0);
        // Both stops of the plain card's gradient: the circle sits anywhere on it.
        const auto [cardTop, cardBottom]
            = Theme::cardGradient(Theme::Appearance(appearance), false, std::optional<Theme::CardTint>());
        // Relative luminance as used for web contrast: each channel is made linear, then weighted
        // by how bright the eye sees it. The weights add up to 1, so black gives 0 and white 1.
        const auto luminance = [](QColor c) {
            const auto linear = [](qreal v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
        };
        for (const QColor& card : {cardTop, cardBottom}) {
            // The strongest contrast across the circle's left and right edges at mid height.
            qreal best = 1;
            // The two outermost columns on each side of a picture 24 wide, where the edge of the
            // circle crosses the middle row.
            for (const int x : {0, 1, 22, 23}) {
                const QColor pixel = QColor::fromRgba(picture.pixel(x, 12));
                // The card shows through by 1 - alpha. A fully clear pixel leaves the card's own
                // colour and so a contrast of 1, while an opaque one hides the card.
                const qreal alpha = pixel.alphaF();
                // Premultiplied: the pixel over the card.
                const QColor over = QColor::fromRgbF(pixel.redF() + card.redF() * (1 - alpha),
                    pixel.greenF() + card.greenF() * (1 - alpha), pixel.blueF() + card.blueF() * (1 - alpha));
                // The 0.05 belongs to the contrast formula and keeps it from dividing by zero on
                // black. White on black gives 1.05 / 0.05 = 21.
                const qreal a = luminance(over) + 0.05;
                const qreal b = luminance(card) + 0.05;
                // The larger value goes on top, so the edge may be lighter or darker than the
                // card. One strong pixel is enough, as those beside it may be softened by
                // smoothing.
                best = std::max(best, std::max(a, b) / std::min(a, b));
            }
            QVERIFY2(best >= 3.0, qPrintable(u"edge contrast %1 on %2"_s.arg(best).arg(card.name())));
        }
    }

    void completionAccessibleLabel()
    {
        QQuickItem* button = create("CompletionButton { size: 24 }");
        QVERIFY(button);
        QQuickItem* press = nullptr;
        // The accessible name sits on the inner button that takes the press, not on the
        // CompletionButton itself, so that child is looked up by its class name.
        for (QQuickItem* child : button->childItems())
            if (child->inherits("QQuickAbstractButton"))
                press = child;
        QVERIFY(press);
        QObject* accessible = accessibleOf(press);
        QVERIFY(accessible);
        QCOMPARE(accessible->property("name").toString(), u"Mark as done"_s);
        // The same attached object is read again, so its name has to follow `done` by a binding
        // and not be set once at creation.
        button->setProperty("done", true);
        QCOMPARE(accessible->property("name").toString(), u"Mark as not done"_s);
    }
};

// Supplies main() with the application object the windows need. The moc include after it is
// required because classes with Q_OBJECT are defined in a source file, not in a header.
QTEST_MAIN(QmlComponentsTest)
#include "qmlcomponentstest.moc"
