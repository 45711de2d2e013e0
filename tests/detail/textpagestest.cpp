// test-labels: unit
#include "detail/textpages.h"

#include "model/environment.h"
#include "testlib/repeatedtext.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

// Whether `position` falls between two user-perceived characters of `text`.
bool atBoundary(const QString& text, qsizetype position)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

// The pages met going from the first page to the last, then back to the first.
QStringList walk(TextPages& pages, bool back)
{
    QStringList seen{pages.page()};
    while (back ? pages.hasPrevious() : pages.hasNext()) {
        back ? pages.showPrevious() : pages.showNext();
        seen.append(pages.page());
    }
    return seen;
}

} // namespace

// Long texts shown a page at a time: every character is on exactly one page whichever way the
// pages are turned, a page never splits a character, and an edit of a page changes that stretch
// of the text and nothing else.
class TextPagesTest : public QObject
{
    Q_OBJECT

    Environment::Pin m_pin{QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris")};

private Q_SLOTS:
    void everyCharacterOnOnePage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("pageSize");
        QTest::newRow("words") << repeatedText(u"budget review with the team "_s, 5000) << qsizetype(1000);
        QTest::newRow("no blanks") << repeatedText(u"abcdefghij"_s, 2345) << qsizetype(100);
        // Each family emoji is 11 code units; a page limit falls inside many of them.
        QTest::newRow("emoji") << repeatedText(u"👩‍👩‍👧‍👦"_s, 3000) << qsizetype(100);
        QTest::newRow("combining marks") << repeatedText(u"e\u0301\u0302 "_s, 3001) << qsizetype(64);
        QTest::newRow("line breaks") << repeatedText(u"line\n"_s, 999) << qsizetype(50);
        QTest::newRow("exactly one page") << repeatedText(u"ab "_s, 300) << qsizetype(300);
    }

    void everyCharacterOnOnePage()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, pageSize);
        TextPages pages(pageSize);
        pages.setText(text);
        QCOMPARE(pages.paged(), text.size() > pageSize);

        const QStringList forward = walk(pages, false);
        QCOMPARE(forward.join(QString()), text);
        const QStringList backward = walk(pages, true);
        QStringList reversed(backward.crbegin(), backward.crend());
        QCOMPARE(reversed.join(QString()), text);

        qsizetype at = 0;
        for (const QString& page : forward + reversed) {
            QVERIFY(!page.isEmpty());
            QVERIFY2(page.size() <= pageSize, qPrintable(QString::number(page.size())));
            at = (at + page.size()) % text.size();
            QVERIFY(atBoundary(text, at));
        }
        QCOMPARE(pages.pageStart(), 0);
    }

    // An edit of the shown page, a middle one, keeps what lies before and after it.
    void anEditChangesItsStretchOnly()
    {
        const QString text = repeatedText(u"one two three four five six "_s, 3000);
        TextPages pages(1000);
        pages.setText(text);
        pages.showNext();
        const qsizetype start = pages.pageStart();
        const qsizetype end = pages.pageEnd();
        QVERIFY(pages.hasPrevious() && pages.hasNext());
        QSignalSpy edited(&pages, &TextPages::textEdited);

        pages.setPage(u"[new]"_s + pages.page().sliced(10));
        QCOMPARE(edited.size(), 1);
        QCOMPARE(pages.text(), text.first(start) + u"[new]"_s + text.sliced(start + 10));
        QCOMPARE(pages.pageEnd(), end - 5);
        // The editor echoing the page it shows changes nothing.
        pages.setPage(pages.page());
        QCOMPARE(edited.size(), 1);

        // Emptied, the page keeps its place between the others.
        pages.setPage(QString());
        QCOMPARE(pages.text(), text.first(start) + text.sliced(end));
        pages.showNext();
        QCOMPARE(pages.pageStart(), start);
    }

    // A text that grows past a page while typed in keeps what the editor shows.
    void typingPastAPage()
    {
        TextPages pages(10);
        pages.setText(u"short"_s);
        QVERIFY(!pages.paged());
        QCOMPARE(pages.position(), QString());
        pages.setPage(u"short and longer"_s);
        QCOMPARE(pages.page(), u"short and longer"_s);
        QVERIFY(!pages.paged());

        pages.setText(repeatedText(u"0123456789"_s, 12345));
        QVERIFY(pages.paged());
        QCOMPARE(pages.position(), u"Characters 1–10 of 12,345"_s);
        pages.showNext();
        QCOMPARE(pages.position(), u"Characters 11–20 of 12,345"_s);
    }
};

QTEST_GUILESS_MAIN(TextPagesTest)
#include "textpagestest.moc"
