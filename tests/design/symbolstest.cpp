/*
 * Checks the table that maps symbol names to glyphs of an icon font. Names used by the views must
 * be in the table and, when the font file is present, in the font too. Crossed-out names must
 * share the code point of their plain form, and unknown names must give no entry and an empty
 * glyph. The table checks run without the font; m_font, loaded once before the tests, serves only
 * the last step of the first one.
 */
#include "design/symbols.h"

#include "model/environment.h"

#include <QFile>
#include <QRawFont>
#include <QTest>

using namespace Qt::StringLiterals;

class SymbolsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment::Pin> m_pin;
    QRawFont m_font;

private Q_SLOTS:
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
        const QString path = QString::fromLatin1(Symbols::FontPath);
        // Without the file m_font stays invalid, and everyUsedSymbolHasAGlyph() skips its font
        // check instead of failing.
        if (QFile::exists(path))
            m_font = QRawFont(path, 24);
    }

    // Every symbol name the views use has a glyph, and that glyph is in the installed font.
    void everyUsedSymbolHasAGlyph_data()
    {
        QTest::addColumn<QString>("name");
        // Kept by hand: a symbol newly used in a view is covered only after its name is added
        // here.
        const char* used[] = {"alarm.fill", "arrow.clockwise", "arrow.up", "arrow.up.right", "arrow.uturn.backward",
            "bell", "bell.badge", "bell.badge.fill", "bell.fill", "book", "book.closed", "briefcase", "bubble.left",
            "bubble.left.and.bubble.right", "bubble.left.fill", "calendar", "calendar.badge.checkmark",
            "calendar.badge.exclamationmark", "calendar.badge.minus", "chart.bar.doc.horizontal", "chart.bar.fill",
            "checklist", "checkmark", "checkmark.circle", "checkmark.circle.fill", "checkmark.icloud", "chevron.left",
            "chevron.right", "chevron.up.chevron.down", "circle", "clock", "doc.on.doc", "ellipsis", "envelope",
            "envelope.fill", "exclamationmark.circle", "exclamationmark.circle.fill", "flag", "flag.checkered",
            "flag.fill", "flag.slash", "flag.slash.fill", "gearshape", "hourglass", "house", "icloud.slash",
            "info.circle", "line.3.horizontal.decrease", "line.3.horizontal.decrease.circle.fill", "link", "lock.fill",
            "magnifyingglass", "mic.fill", "number", "person", "person.2.fill", "person.badge.plus",
            "person.crop.circle.badge.arrow.forward", "person.fill", "play.fill", "play.rectangle", "plus",
            "plus.circle.fill", "repeat", "safari", "scope", "sparkles", "square.and.arrow.down", "sun.horizon.fill",
            "sun.max", "sun.max.fill", "sunrise", "tag", "tag.fill", "tortoise", "trash", "trash.fill", "tray",
            "tray.and.arrow.down.fill", "tray.fill", "trophy", "wand.and.stars", "waveform", "xmark"};
        for (const char* name : used)
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void everyUsedSymbolHasAGlyph()
    {
        QFETCH(QString, name);
        const auto glyph = Symbols::lookup(name);
        // Must come before glyph is dereferenced below, because lookup() gives an empty result for
        // an unknown name.
        QVERIFY2(glyph, "no entry in the table");
        QVERIFY(Symbols::names().contains(name));
        // Placed after the table checks, so those still count on a machine without the font.
        if (!m_font.isValid())
            QSKIP("the icon font is not installed");
        // A QChar holds a single UTF-16 unit, so this check suits code points up to FFFF.
        QVERIFY2(m_font.supportsCharacter(QChar(glyph->codepoint)), "the font has no such glyph");
    }

    void crossedOutSymbols_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plainForm");
        QTest::newRow("flag.slash") << u"flag.slash"_s << u"flag"_s;
        QTest::newRow("flag.slash.fill") << u"flag.slash.fill"_s << u"flag.fill"_s;
        // An empty plain form marks a name that must not be reported as crossed out.
        QTest::newRow("flag") << u"flag"_s << QString();
        // The font has a crossed-out cloud of its own.
        QTest::newRow("icloud.slash") << u"icloud.slash"_s << QString();
    }

    void crossedOutSymbols()
    {
        QFETCH(QString, name);
        QFETCH(QString, plainForm);
        QCOMPARE(Symbols().slashed(name), !plainForm.isEmpty());
        // A crossed-out symbol draws its plain form's glyph under the stroke.
        if (!plainForm.isEmpty())
            QCOMPARE(Symbols::lookup(name)->codepoint, Symbols::lookup(plainForm)->codepoint);
    }

    void unknownNamesGetAStandIn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << u"no.such.symbol"_s;
        QTest::newRow("empty") << QString();
        // Longer names such as "sun.max" and "sunrise" start with this one, so a lookup that
        // accepted prefixes would fail here.
        QTest::newRow("prefix of a name") << u"sun"_s;
        // "xmark" is a used name, so this row requires the lookup to respect case.
        QTest::newRow("different case") << u"XMARK"_s;
        QTest::newRow("not latin") << u"\u263A"_s;
    }

    void unknownNamesGetAStandIn()
    {
        QFETCH(QString, name);
        // The two calls report a miss differently: lookup() has no entry to return, while glyph()
        // returns an empty string.
        QVERIFY(!Symbols::lookup(name));
        QVERIFY(Symbols().glyph(name).isEmpty());
    }
};

QTEST_MAIN(SymbolsTest)
#include "symbolstest.moc"
