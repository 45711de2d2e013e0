// test-labels: qml integration
#include "design/theme.h"
#include "detail/discussioncontroller.h"
#include "detail/mentionformatter.h"
#include "detailfixtures.h"
#include "model/environment.h"
#include "platform/urlopener.h"
#include "testlib/qmlharness.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>

// Draws the discussion section in a window and checks it from outside, through named items, pixels
// of the screen image and simulated keys and clicks. The shared store is filled once before the
// first test, while the QML harness is new for each test. Task t-1 carries four comments that the
// tests just read. Task t-2 starts empty and gains a comment in the composer test, so the rows
// that need it empty have to run earlier, as the order of declaration ensures. The plugin import
// links the module in, so that "import Velnor" resolves.
Q_IMPORT_QML_PLUGIN(VelnorPlugin)

using namespace Qt::StringLiterals;
using namespace DetailFixtures;

// The discussion as drawn: bodies escaped and kept as typed, mentions and links formatted and
// opened through the guarded opener, and the composer sending through the store.
class DiscussionViewTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};
    StoreTesting::Container m_container;
    // Holds the picture that a comment body names; it has to exist while the views are drawn, or a
    // failed load could pass for text.
    QTemporaryDir m_files;
    std::unique_ptr<QmlHarness> m_qml;
    // Filled by the launcher set in initTestCase() and emptied after each test, so a test sees
    // just its own links.
    QList<QUrl> m_opened;

    // Creates and shows the section for one task, or returns null if either step fails, so callers
    // check the result first. The id is pasted into QML source and must not contain quotes.
    QQuickItem* section(const QString& taskId)
    {
        QQuickItem* view
            = m_qml->create("import QtQuick\nimport Velnor\nDiscussionSection { x: 10; y: 10; width: 420; taskId: \""
                + taskId.toUtf8() + "\" }");
        return view && m_qml->show() ? view : nullptr;
    }

    // The comment bodies, top to bottom.
    static QList<QQuickItem*> bodies(QQuickItem* view)
    {
        QList<QQuickItem*> found = drawnItems(view, u"commentBody"_s);
        // Sorted by scene position, because an item's own y is relative to its parent and says
        // nothing about the order between comments.
        std::sort(found.begin(), found.end(),
            [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        return found;
    }

    // Pixels of the accent's hue in the scene rectangle: the mark of a mention or a link.
    int accentPixels(const QRectF& area)
    {
        // Scene coordinates are used directly as image coordinates, which holds at a device pixel
        // ratio of 1.
        const QImage image = m_qml->window().grabWindow();
        const QColor accent = Theme::instance()->accent();
        int count = 0;
        // Rounds outwards to whole pixels, then clips to the image so that pixelColor() stays in
        // range.
        const QRect pixels = area.toAlignedRect().intersected(image.rect());
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The gap between blue and red drops grey text and its smoothed edges: a grey of
                // 80, 80, 80 gives 0. The hue must then lie within 12 degrees of the accent's.
                if (c.blue() - c.red() > 60 && qAbs(c.hslHue() - accent.hslHue()) < 12)
                    ++count;
            }
        }
        return count;
    }

    // Types ASCII text into the focused item, key by key.
    void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(&m_qml->window(), c.toLatin1());
    }

    // Calls the text item's linkAt() by name, with a point in the item's own coordinates. An empty
    // string means no link there.
    static QString linkAt(QQuickItem* text, qreal x, qreal y)
    {
        QString link;
        QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x), Q_ARG(qreal, y));
        return link;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Theme::instance()->setAppearance(Theme::Appearance::Light);
        // Records the address in place of opening it, so a click starts no browser; true reports
        // the launch as done.
        UrlOpener::shared()->setLauncher([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });

        // A large picture the body names: rendered as markup it would be drawn 300 points high.
        QImage picture(300, 300, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_files.filePath(u"big.png"_s)));

        // The QML reads the shared store, so the data has to go there and not into a store of the
        // test's own.
        Store* store = Store::shared();
        Me me = StoreTesting::userWithRole(u"owner"_s);
        me.name = u"Ada Moreau"_s;
        store->setMe(me);
        store->setMembers({{u"u-1"_s, memberNamed(u"u-1"_s, u"Ada Moreau"_s, u"owner"_s)},
            {u"u-2"_s, memberNamed(u"u-2"_s, u"Bea Lund"_s)}, {u"u-3"_s, memberNamed(u"u-3"_s, u"Cem Ayd"_s)}});
        store->setTasks({{u"t-1"_s, makeTask(R"({"assigneeId": "u-2"})")}, {u"t-2"_s, makeTask(R"({"id": "t-2"})")}});
        const QString image = QUrl::fromLocalFile(m_files.filePath(u"big.png"_s)).toString();
        // The times are one minute apart, which fixes the order: c-1 to c-4 are bodies 0 to 3 in
        // the tests below.
        QHash<QString, Comment> comments = commentsFrom(
            R"([ {"id": "c-1", "authorId": "u-2", "body": "", "createdAt": "2025-03-14T08:00:00.000Z"}, {"id": "c-2", "authorId": "u-1", "body": "one\ntwo\n\nfour", "createdAt": "2025-03-14T08:01:00.000Z"}, {"id": "c-3", "authorId": "u-2", "body": "@Bea see https:\/\/example.com/x", "createdAt": "2025-03-14T08:02:00.000Z"}, {"id": "c-4", "authorId": "u-2", "body": "@Zed see nothing", "createdAt": "2025-03-14T08:03:00.000Z"}])");
        // Set after parsing because the picture's path is known only at run time, and here its
        // quotes need no JSON escaping.
        comments[u"c-1"_s].body = u"<img src=\""_s + image + u"\"> <a href=\"file:///etc\">x</a>"_s;
        store->setComments(comments);
    }

    void init() { m_qml = std::make_unique<QmlHarness>(); }

    void cleanup()
    {
        // The view goes first, then the record of opened links.
        m_qml.reset();
        m_opened.clear();
    }

    void loadsWithoutWarnings_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::newRow("thread, light") << u"t-1"_s << Theme::Appearance::Light;
        QTest::newRow("thread, dark") << u"t-1"_s << Theme::Appearance::Dark;
        QTest::newRow("empty, light") << u"t-2"_s << Theme::Appearance::Light;
        QTest::newRow("empty, dark") << u"t-2"_s << Theme::Appearance::Dark;
    }

    void loadsWithoutWarnings()
    {
        QFETCH(QString, task);
        QFETCH(Theme::Appearance, appearance);
        // Set before the section is created, so the view loads in this appearance.
        Theme::instance()->setAppearance(appearance);
        QVERIFY(section(task));
        // Lets the event loop run, so warnings from delayed work are caught too.
        QTest::qWait(50);
        // Put back before the check for warnings, so a failure there does not leave the dark theme
        // to later tests.
        Theme::instance()->setAppearance(Theme::Appearance::Light);
        VERIFY_NO_QML_WARNINGS();
    }

    // Markup a writer typed shows as its characters and loads nothing; line breaks stay.
    void bodiesAreTextAsTyped()
    {
        QQuickItem* view = section(u"t-1"_s);
        QVERIFY(view);
        const QList<QQuickItem*> texts = bodies(view);
        QCOMPARE(texts.size(), 4);
        // c-4 is short enough for one line, so its height serves as the unit for the others.
        const qreal line = texts.at(3)->implicitHeight();

        // The picture would make the body 300 points high; as text it reads like plain text, one
        // line when there is room, as wide as the same characters in plain text.
        QQuickItem* markup = texts.at(0);
        // Leaves room for the long text to wrap over several lines, but not for a picture 300
        // high.
        QVERIFY2(markup->implicitHeight() < 100, qPrintable(QString::number(markup->implicitHeight())));
        QCOMPARE(linkAt(markup, 5, line / 2), QString());
        const QString body = Store::shared()->comments().value(u"c-1"_s).body;
        // So wide that the body fits on one line in spite of the long file path; wrapping would
        // spoil both comparisons.
        QQuickItem* wide = m_qml->create("import QtQuick\nimport Velnor\nMentionText { width: 3000 }");
        QQuickItem* plain = m_qml->create("import QtQuick\nText { font.pixelSize: 15; textFormat: Text.PlainText }");
        wide->setProperty("markup", MentionFormatter::markup(body, *Store::shared()));
        plain->setProperty("text", body);
        QCOMPARE(wide->implicitHeight(), line);
        QVERIFY2(qAbs(wide->implicitWidth() - plain->implicitWidth()) < 1,
            qPrintable(u"%1 against %2"_s.arg(wide->implicitWidth()).arg(plain->implicitWidth())));

        // "one", "two", an empty line, "four".
        QVERIFY(qAbs(texts.at(1)->implicitHeight() - 4 * line) <= 2);
        VERIFY_NO_QML_WARNINGS();
    }

    void runsOfSpacesAreKept()
    {
        // Gives a text's natural width, or -1 if the item could not be created. The text lands
        // inside a QML string, so "a\\tb" here reaches QML as an escape and becomes a tab.
        const auto width = [this](const QByteArray& text) {
            QQuickItem* item
                = m_qml->create("import QtQuick\nimport Velnor\nMentionText { width: 300; markup: Mentions.markupOf(\""
                    + text + "\") }");
            return item ? item->implicitWidth() : -1.0;
        };
        const qreal one = width("a b");
        // "a   b" has two spaces more than "a b", so half the difference is one space. If runs
        // were folded, it would be 0.
        const qreal space = (width("a   b") - one) / 2;
        QVERIFY2(space > 2, qPrintable(QString::number(space)));
        // Two leading spaces should add about twice the width of a space; losing one of them would
        // add just one, below the limit of 1.5.
        QVERIFY(width("  a b") - one > 1.5 * space);
        // The tab replaces one space, so growing by more than three means it is wider than four.
        QVERIFY(width("a\\tb") - one > 3 * space);
    }

    // A known member's mention and a link take the accent; an unknown name does not. The link
    // opens through the guarded opener.
    void mentionsAndLinksAreFormatted()
    {
        QQuickItem* view = section(u"t-1"_s);
        QVERIFY(view);
        const QList<QQuickItem*> texts = bodies(view);
        QQuickItem* known = texts.at(2);
        QQuickItem* unknown = texts.at(3);
        QTRY_VERIFY(known->isVisible() && known->width() > 0);
        // The body may wrap, so the height of one line is the total divided by the number of
        // lines.
        const qreal lineHeight = known->implicitHeight() / known->property("lineCount").toInt();
        // 36 points from the left edge cover the start of the line, where the name is.
        const QRectF mentionArea = known->mapRectToScene(QRectF(0, 0, 36, lineHeight));
        QVERIFY2(accentPixels(mentionArea) > 5, "the mention is not in the accent");
        // The same area over "@Zed" has no accent at all, so the colour found above comes from the
        // mention and not from ordinary text.
        QCOMPARE(accentPixels(unknown->mapRectToScene(QRectF(0, 0, 36, lineHeight))), 0);

        qreal linkX = -1;
        // Steps along the middle of the first line until linkAt() reports the address. The first
        // hit is the link's left edge to within 2 points; -1 means none was found.
        for (qreal x = 0; x < known->width() && linkX < 0; x += 2) {
            if (linkAt(known, x, lineHeight / 2) == u"https://example.com/x")
                linkX = x;
        }
        // The link must begin beyond the area measured for the mention, or its pixels could have
        // been counted there.
        QVERIFY2(linkX > 36, "no link on the first line");
        QVERIFY(accentPixels(known->mapRectToScene(QRectF(linkX, 0, 40, lineHeight))) > 5);
        QTest::mouseClick(
            &m_qml->window(), Qt::LeftButton, {}, known->mapToScene({linkX + 4, lineHeight / 2}).toPoint());
        // Compares the whole list, so a link opened twice would fail as well.
        QTRY_COMPARE(m_opened, QList<QUrl>{QUrl(u"https://example.com/x"_s)});
    }

    // Return sends the trimmed message; line breaks alone enable the button but send nothing.
    void composerSendsThroughTheStore()
    {
        QQuickItem* view = section(u"t-2"_s);
        QVERIFY(view);
        auto* controller = qobject_cast<DiscussionController*>(view->property("controller").value<QObject*>());
        // value(0) gives null for an empty list, so a missing item fails the check below instead
        // of crashing.
        auto* field = drawnItems(view, u"composerField"_s).value(0);
        auto* send = drawnItems(view, u"sendButton"_s).value(0);
        QVERIFY(controller && field && send);
        // t-2 has no assignee, hence the text without a name.
        QCOMPARE(field->property("placeholderText").toString(), u"Write a message\u2026 (@ to tag)"_s);
        QVERIFY(!send->isEnabled());

        field->forceActiveFocus();
        type(u"  hello  "_s);
        QVERIFY(send->isEnabled());
        QTest::keyClick(&m_qml->window(), Qt::Key_Return);
        // Read without waiting: the comment is in the store as soon as the key has been handled.
        QCOMPARE(Store::shared()->comments(u"t-2"_s).size(), 1);
        QCOMPARE(Store::shared()->comments(u"t-2"_s).constFirst().body, u"hello"_s);
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(controller->count(), 1);

        // With Shift, Return breaks the line instead of sending, so two presses leave "\n\n".
        QTest::keyClick(&m_qml->window(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(&m_qml->window(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(field->property("text").toString(), u"\n\n"_s);
        QVERIFY(send->isEnabled());
        QTest::keyClick(&m_qml->window(), Qt::Key_Return);
        QCOMPARE(Store::shared()->comments(u"t-2"_s).size(), 1);
        // The refused Return neither clears the field nor adds a third line break.
        QCOMPARE(field->property("text").toString(), u"\n\n"_s);
    }

    // "@" shows the members but the user; a chip completes the name and the strip goes.
    void mentionStripCompletesTheName()
    {
        QQuickItem* view = section(u"t-2"_s);
        QVERIFY(view);
        auto* field = drawnItems(view, u"composerField"_s).value(0);
        auto* strip = drawnItems(view, u"mentionStrip"_s).value(0);
        QVERIFY(field && strip);
        QVERIFY(!strip->property("shown").toBool());

        field->forceActiveFocus();
        type(u"Ask @"_s);
        QTRY_VERIFY(strip->property("shown").toBool());
        // Three members less the signed-in user leaves Bea Lund and Cem Ayd; the "b" typed next
        // matches just the first.
        QTRY_COMPARE(drawnItems(view, u"mentionChip"_s).size(), 2);
        type(u"b"_s);
        QTRY_COMPARE(drawnItems(view, u"mentionChip"_s).size(), 1);

        QQuickItem* chip = drawnItems(view, u"mentionChip"_s).constFirst();
        // The strip has grown to its full height (it slides in).
        QTRY_VERIFY(chip->height() > 0 && strip->height() >= chip->height() - 0.5);
        // Clicked at its middle, which lies within the strip once that has opened; earlier the
        // click could miss.
        QTest::mouseClick(
            &m_qml->window(), Qt::LeftButton, {}, chip->mapToScene({chip->width() / 2, chip->height() / 2}).toPoint());
        // The typed "b" is replaced by the first name, and a space follows.
        QTRY_COMPARE(field->property("text").toString(), u"Ask @Bea "_s);
        // "Ask " is 4 characters, "@Bea" another 4 and the space 1, so the cursor stands at the
        // end, ready for more text.
        QCOMPARE(field->property("cursorPosition").toInt(), 9);
        // The space after the name ends the open mention, which hides the strip.
        QTRY_VERIFY(!strip->property("shown").toBool());
        VERIFY_NO_QML_WARNINGS();
    }
};

// These tests need a window, so a GUI application is started.
QTEST_MAIN(DiscussionViewTest)
#include "discussionviewtest.moc"
